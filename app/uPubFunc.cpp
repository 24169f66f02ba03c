#include "app/uPubFunc.h"

#include "winapi/ClipboardBlock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void CopyTextToClipboard(const QString& text)
{
    if (text.isEmpty())
        return;
    const std::vector<char16_t> block = UnicodeTextBlock(text.toStdU16String());
    // The clipboard takes the text up to the block's terminator.
    auto* data = new QMimeData;
    data->setText(QString::fromUtf16(block.data()));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}
