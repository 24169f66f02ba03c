#include "app/ledger/LedgerDatabase.h"

#include "app/ledger/LedgerFiles.h"
#include "app/pages/PageKit.h"
#include "platform/Skin.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool Unreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~';
}

// Every byte but the URI's unreserved characters as %XX, so that no @, :, / or ? in a name can
// change what the URI says.
std::string PercentEncoded(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        if (Unreserved(c)) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

bool IsIpv6Address(std::string_view host)
{
    return host.find(':') != std::string_view::npos && std::all_of(host.begin(), host.end(), [](char c) {
               return c == ':' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
                   (c >= 'A' && c <= 'F');
           });
}

} // namespace

std::string PostgresUri(std::string_view host, int port, std::string_view database, std::string_view role)
{
    std::string uri = "postgresql://";
    if (!role.empty())
        uri += PercentEncoded(role) + '@';
    uri += IsIpv6Address(host) ? '[' + std::string(host) + ']' : PercentEncoded(host);
    if (port >= 1 && port <= 65535)
        uri += ':' + std::to_string(port);
    if (!database.empty())
        uri += '/' + PercentEncoded(database);
    return uri;
}

bool IsDatabaseUri(const QString& place)
{
    return place.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        place.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

ledger::Ledger OpenLedgerPlace(const QString& place, const QString& password)
{
    if (!IsDatabaseUri(place))
        return ledger::Ledger::Open(LedgerFilePath(place));
    // Never kCreate: a URI read as a path would otherwise make folders named after it. A typed
    // password goes to libpq as the URI's parameter for this connection only; the ledger names
    // itself by the URI without it. Without one libpq reads .pgpass or PGPASSWORD.
    std::string uri = place.toStdString();
    if (!password.isEmpty())
        uri += (place.contains(QLatin1Char('?')) ? "&password=" : "?password=") +
            QUrl::toPercentEncoding(password).toStdString();
    return ledger::Ledger::Open(std::filesystem::path(uri), ledger::Ledger::OpenMode::kExisting);
}

DatabaseDialog::DatabaseDialog(QWidget* owner) : QDialog(owner)
{
    pagekit::NameWindow(this, "dlgLedgerDatabase", QStringLiteral("打开数据库中的账本"), owner);
    auto field = [this](const char* name, const QString& accessibleName) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAccessibleName(accessibleName);
        edit->setMinimumWidth(240);
        connect(edit, &QLineEdit::textChanged, this, &DatabaseDialog::showUri);
        return edit;
    };
    hostEdit = field("edtDatabaseHost", QStringLiteral("主机"));
    hostEdit->setPlaceholderText(QStringLiteral("空为本机"));
    portBox = new QSpinBox(this);
    portBox->setObjectName(QStringLiteral("edtDatabasePort"));
    portBox->setAccessibleName(QStringLiteral("端口"));
    portBox->setRange(1, 65535);
    portBox->setValue(5432);
    connect(portBox, &QSpinBox::valueChanged, this, &DatabaseDialog::showUri);
    databaseEdit = field("edtDatabaseName", QStringLiteral("数据库"));
    roleEdit = field("edtDatabaseRole", QStringLiteral("角色"));
    roleEdit->setPlaceholderText(QStringLiteral("空为登录名"));
    passwordEdit = field("edtDatabasePassword", QStringLiteral("密码"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setPlaceholderText(QStringLiteral("空则用 .pgpass 或 PGPASSWORD"));
    passwordEdit->setToolTip(QStringLiteral("只用于这一次连接，不保存"));
    uriLabel = new QLabel(this);
    uriLabel->setObjectName(QStringLiteral("lblDatabaseUri"));
    uriLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("主机"), hostEdit);
    form->addRow(QStringLiteral("端口"), portBox);
    form->addRow(QStringLiteral("数据库"), databaseEdit);
    form->addRow(QStringLiteral("角色"), roleEdit);
    form->addRow(QStringLiteral("密码"), passwordEdit);
    auto* buttons = new QDialogButtonBox(this);
    connectButton = buttons->addButton(QStringLiteral("连接"), QDialogButtonBox::AcceptRole);
    connectButton->setObjectName(QStringLiteral("btnDatabaseConnect"));
    connectButton->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnDatabaseCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(uriLabel);
    layout->addWidget(buttons);
    showUri();
}

DatabaseChoice DatabaseDialog::choice() const
{
    const auto part = [](const QLineEdit* edit) { return edit->text().trimmed().toStdString(); };
    return {QString::fromStdString(
                PostgresUri(part(hostEdit), portBox->value(), part(databaseEdit), part(roleEdit))),
            passwordEdit->text()};
}

void DatabaseDialog::showUri()
{
    // A database must be named: libpq's default (the role's own) is rarely the office's ledger.
    connectButton->setEnabled(!databaseEdit->text().trimmed().isEmpty());
    uriLabel->setText(choice().uri);
}

std::optional<DatabaseChoice> AskDatabase(QWidget* owner, platform::TSkinData* skin)
{
    DatabaseDialog dialog(owner);
    if (skin)
        skin->SkinForm(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}
