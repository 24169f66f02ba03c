"""Helpers for driving the real program under Xvfb as a user would: clicks and keys through
xdotool, the clipboard through xclip, and the probe's state on its local socket."""
import contextlib
import json
import os
import socket
import subprocess
import tempfile
import time


def wait_for(predicate, timeout=20.0, interval=0.1, what="condition"):
    end = time.time() + timeout
    while time.time() < end:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError(f"timed out waiting for {what}")


def _holds_display(proc, number):
    """Whether the X server `proc` is the one that holds display `number`."""
    def lock_pid():
        try:
            with open(f"/tmp/.X{number}-lock") as f:
                return int(f.read().strip() or 0)
        except (OSError, ValueError):
            return 0
    try:
        wait_for(lambda: lock_pid() != 0 or proc.poll() is not None, 5, what="the X lock file")
    except AssertionError:
        return False
    return proc.poll() is None and lock_pid() == proc.pid


_servers = {}  # DISPLAY → (the Xvfb process, its output file), while it is in use


def _server_note(display):
    """How the X server of `display` is doing, for a failure's message."""
    if display not in _servers:
        return ""
    proc, log = _servers[display]
    log.seek(0)
    state = "running" if proc.poll() is None else f"ended with status {proc.returncode}"
    return f" (Xvfb {display} {state}; it wrote: {log.read().decode(errors='replace')!r})"


def _answers(env):
    """Whether the X server of `env` takes a client and answers it."""
    return subprocess.run(["xdotool", "getdisplaygeometry"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


@contextlib.contextmanager
def xvfb(screen="1280x900x24"):
    """A private X server; yields the environment to run programs on it."""
    for number in range(90, 140):
        if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        log = tempfile.TemporaryFile()
        proc = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", screen, "-nolisten", "tcp"],
                                stdout=log, stderr=subprocess.STDOUT)
        try:
            wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{number}") or proc.poll() is not None,
                     10, what="Xvfb")
            # Another X server may have taken the number between the look and the start: ours
            # then ends, and the socket is the other's. The lock file names the server's process.
            if proc.poll() is not None or not _holds_display(proc, number):
                continue
            env = dict(os.environ)
            env.pop("QT_QPA_PLATFORM", None)
            env["DISPLAY"] = f":{number}"
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
            # Its socket is there before it is ready: programs start once a client gets an answer.
            try:
                answered = wait_for(lambda: "ended" if proc.poll() is not None else _answers(env), 10,
                                    what=f"Xvfb :{number} to answer") is True
            except AssertionError:
                answered = False
            if not answered:
                log.seek(0)
                raise RuntimeError(f"Xvfb :{number} does not answer (status {proc.poll()}): "
                                   f"{log.read().decode(errors='replace')}")
            _servers[env["DISPLAY"]] = (proc, log)
            yield env
            return
        finally:
            _servers.pop(f":{number}", None)
            proc.terminate()
            proc.wait(10)
            log.close()
    raise RuntimeError("no free X display")


class App:
    """One run of the program (the probe build when `probe` is true), with `args`, whose first
    window is titled `first_window` (a pattern)."""

    def __init__(self, env, exe, probe=False, config_dir=None, cwd=None, args=(), first_window="^Talvex$"):
        self.env = dict(env)
        self.tmp = tempfile.TemporaryDirectory()
        self.env["XDG_CONFIG_HOME"] = config_dir or os.path.join(self.tmp.name, "config")
        self.env.setdefault("XDG_RUNTIME_DIR", self.tmp.name)
        self.socket = os.path.join(self.tmp.name, "probe.sock")
        if probe:
            self.env["TALVEX_PROBE_SOCKET"] = self.socket
        # Its output goes to a file, not a pipe nobody reads while it runs, which a chatty program
        # could fill and then wait on.
        self.log = open(os.path.join(self.tmp.name, "output.txt"), "w+b")
        self.proc = subprocess.Popen([exe, *args], env=self.env, cwd=cwd or self.tmp.name,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        try:
            self.wid = wait_for(lambda: self.proc.poll() is not None or self._find_window(first_window), 30,
                                what="main window")
        except AssertionError:
            output = self.output()
            self.close()
            raise AssertionError(f"timed out waiting for window {first_window}; the program was still running and "
                                 f"wrote: {output}{_server_note(self.env.get('DISPLAY'))}") from None
        if self.proc.poll() is not None:
            output = self.output()
            self.close()
            raise AssertionError(f"the program ended at start with status {self.proc.returncode}: {output}"
                                 f"{_server_note(self.env.get('DISPLAY'))}")
        geo = self.xdo("getwindowgeometry", "--shell", self.wid)
        vals = dict(line.split("=", 1) for line in geo.splitlines() if "=" in line)
        self.origin = (int(vals["X"]), int(vals["Y"]))
        if probe:
            wait_for(lambda: os.path.exists(self.socket), 20, what="probe socket")

    def _find_window(self, name):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=self.env,
                             capture_output=True, text=True).stdout.split()
        return out[0] if out else None

    def window(self, name):
        return self._find_window(name)

    def titles(self):
        """The titles of the program's visible windows, exactly as the window manager reads them."""
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)], env=self.env,
                             capture_output=True, text=True).stdout.split()
        names = (subprocess.run(["xdotool", "getwindowname", i], env=self.env, capture_output=True,
                                text=True).stdout for i in ids)
        return sorted(n.rstrip("\n") for n in names if n)

    def xdo(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def click(self, x, y, button=1):
        """Clicks at (x, y) in the main window's client coordinates."""
        self.xdo("mousemove", "--sync", self.origin[0] + x, self.origin[1] + y)
        time.sleep(0.05)
        self.xdo("click", button)
        time.sleep(0.15)

    def click_at(self, x, y):
        """Clicks at (x, y) on the screen, in any of the program's windows."""
        self.xdo("mousemove", "--sync", x, y)
        time.sleep(0.05)
        self.xdo("click", 1)
        time.sleep(0.15)

    def keys(self, *keys):
        for k in keys:
            self.xdo("key", "--delay", "30", k)
        time.sleep(0.15)

    def type(self, text):
        for ch in text:
            self.keys({".": "period", "-": "minus", ",": "comma"}.get(ch, ch))

    def press_in(self, window_name, key="Return"):
        wid = wait_for(lambda: self._find_window(window_name), 10, what=f"window {window_name}")
        self.xdo("windowfocus", "--sync", wid)
        self.xdo("key", key)
        time.sleep(0.3)

    def state(self, command=b"state"):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(10)
            s.connect(self.socket)
            s.sendall(command + b"\n")
            data = b""
            while not data.endswith(b"\n"):
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
        return data if command != b"state" else json.loads(data)

    def close_first_window(self):
        """Closes the first window as its title bar's close button would (the probe does it)."""
        self.state(b"close")

    def clipboard(self):
        return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                              capture_output=True, text=True, timeout=10).stdout

    def output(self):
        """What the program has written so far, standard output and error together."""
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def close(self):
        # Asked to end first, as closing the window would; killed only when it does not end.
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                pass
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(10)
        self.log.close()
        self.tmp.cleanup()


# Places in the main window's client area, from its layout: the page area starts at
# pnlLeft's width + pnlClient's border + pcClient's frame, below the banner and the caption strip.
PAGE_ORIGIN = (165 + 8 + 1, 65 + 8 + 1 + 25)
NAV_BUTTONS = {  # centre of each left-column button
    "chkBtnJERQ": (11 + 78, 65 + 16 + 18), "chkBtnSJ": (10 + 78, 65 + 58 + 18),
    "chkBtnZL": (10 + 78, 65 + 98 + 18), "chkBtnZC": (10 + 78, 65 + 139 + 18),
    "chkBtnSetting": (10 + 78, 65 + 180 + 18), "btnWeb": (10 + 78, 65 + 220 + 18),
    "btnCalc": (10 + 78, 65 + 261 + 18), "btnAbout": (10 + 78, 65 + 302 + 18),
    "btnExit": (10 + 78, 65 + 343 + 18), "chkBtnGSYJ": (10 + 78, 65 + 384 + 18),
    "chkBtnComprehensiveIncome": (10 + 78, 65 + 425 + 18),
}


def page_point(x, y):
    return PAGE_ORIGIN[0] + x, PAGE_ORIGIN[1] + y


# Places on the pages (page coordinates) that the tests and tools/screenshots.py both use.
# Page 0: the amount.
AMOUNT = (80 + 148, 14 + 12)
# The withholding page: inputs 112 wide at x 96, the bonus 92 wide at x 300; the buttons below the
# table.
WAGE, SPECIAL, ADDITIONAL, BONUS = (96 + 56, 8 + 12), (96 + 56, 36 + 12), (96 + 56, 64 + 12), (300 + 46, 92 + 12)
DETAIL, COPY_TABLE = (124 + 40, 378 + 13), (212 + 40, 378 + 13)
# The payroll ledger's button, right of the bonus lines.
PAYROLL_LEDGER = (292 + 50, 346 + 13)
# The labour and settlement page: its tab row, and each tab's contents from TAB on.
TAB = (10, 31)
SETTLEMENT_TAB = (8 + 130, 4 + 12)
LUMP_TAB = (8 + 228, 4 + 12)


def on_tab(x, y):
    return TAB[0] + x, TAB[1] + y


PAYMENT = on_tab(114 + 125, 14 + 34 + 12)
COPY_PAYMENT = on_tab(282 + 41, 14 + 34 * 7 + 44 + 13)
SETTLEMENT_FIELDS = {"wages": on_tab(96 + 48, 8 + 12), "labour": on_tab(96 + 48, 38 + 12),
                     "insurance": on_tab(96 + 48, 188 + 12), "additional": on_tab(96 + 48, 218 + 12),
                     "prepaid": on_tab(96 + 48, 308 + 12)}
COPY_SETTLEMENT = on_tab(276 + 48, 8 + 30 * 10 + 13)
# The one-off incomes' tab: its first two inputs, one under the other below the kind.
LUMP_AMOUNT, LUMP_SECOND = on_tab(144 + 110, 38 + 12), on_tab(144 + 110, 66 + 12)
# The settlement's worked example: 200000 wages, 10000 labour, 20000 insurance, 12000 additional,
# 12000 prepaid.
SETTLEMENT_EXAMPLE = [("wages", "200000"), ("labour", "10000"), ("insurance", "20000"),
                      ("additional", "12000"), ("prepaid", "12000")]


def check(cond, message):
    if not cond:
        raise AssertionError(message)
    print("ok:", message)


def enter(app, field, digits):
    """Types a whole number into a money field showing 0.00 (page coordinates), from the start of
    its text. Digits go in before the caret's 0; the point then moves the decimal point there."""
    app.click(*page_point(*field))
    app.keys("Home")
    app.type(digits + ".")


def copied(app, button):
    """Clicks a copy button (page coordinates), closes the confirmation and returns the clipboard."""
    app.click(*page_point(*button))
    app.press_in("^完成$")
    return app.clipboard()


def settle(app):
    """Gives the window the keyboard focus, as a user's first click would."""
    try:
        app.xdo("windowfocus", "--sync", app.wid)
    except Exception:
        pass


def resident_id(digits17):
    """A valid 居民身份证 number for the 17 digits (GB 11643's check character added)."""
    weights = [7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2]
    return digits17 + "10X98765432"[sum(int(d) * w for d, w in zip(digits17, weights)) % 11]


# A dozen people of a small firm: name, monthly wage, and the child-education and elderly-care
# deductions they claim a month (the sheet's 累计 columns hold them times the month). Each pays 8%
# pension, 2% medical, 0.5% unemployment and 7% housing fund on the wage.
STAFF = [("张伟", 8500, 2000, 0), ("王芳", 12000, 0, 3000), ("李娜", 6800, 0, 0), ("刘洋", 23000, 2000, 3000),
         ("陈静", 15500, 1000, 0), ("杨磊", 9800, 0, 1500), ("赵敏", 31000, 2000, 3000), ("黄强", 5200, 0, 0),
         ("周婷", 18800, 2000, 0), ("吴刚", 45000, 0, 3000), ("徐丽", 7600, 1000, 0), ("孙鹏", 11200, 0, 0)]
STAFF_HEADER = ("工号,姓名,证件类型,证件号码,本期收入,基本养老保险费,基本医疗保险费,失业保险费,住房公积金,"
                "累计子女教育,累计赡养老人,备注")


def staff_insurance(wage):
    """The four personal shares of a wage, in cents."""
    return [wage * 8, wage * 2, wage // 2, wage * 7]


def staff_sheet(month):
    """The dozen's pay sheet for month 1..12 of a year, as CSV text."""
    lines = [STAFF_HEADER]
    for n, (name, wage, child, elderly) in enumerate(STAFF, 1):
        shares = ",".join(f"{c // 100}.{c % 100:02d}" for c in staff_insurance(wage))
        number = resident_id(f"3101011985{n:02d}01{n:03d}")
        lines.append(f"A{n:03d},{name},居民身份证,{number},{wage}.00,{shares},{child * month}.00,"
                     f"{elderly * month}.00,")
    return "\n".join(lines) + "\n"


def staff_first_row_tax(wage, additional):
    """A person's tax in cents in their first row of the year in a ledger, the cumulative
    additional deductions being `additional` yuan: the annual table on that month's taxable
    income, rounded half up to the cent."""
    taxable = wage * 100 - 500000 - sum(staff_insurance(wage)) - additional * 100
    if taxable <= 0:
        return 0
    for limit, rate, quick in [(3600000, 3, 0), (14400000, 10, 252000), (30000000, 20, 1692000),
                               (42000000, 25, 3192000), (66000000, 30, 5292000), (96000000, 35, 8592000),
                               (None, 45, 18192000)]:
        if limit is None or taxable <= limit:
            return (taxable * rate + 50) // 100 - quick


def money(cents):
    return f"{cents // 100}.{cents % 100:02d}"


def staff_id(n):
    """The n-th of the dozen's 证件号码 (from 1), as staff_sheet has it."""
    return resident_id(f"3101011985{n:02d}01{n:03d}")


# The dozen's month beside its wages: 张伟's year-end bonus of 24000 (a twelfth in the 3% row:
# 720.00) and 李娜's labour payment of 3000 (less 800: 2200 at 20%, 440.00).
STAFF_BONUS_TAX = 72000
STAFF_LABOUR_TAX = 44000


def staff_bonus_sheet():
    return f"工号,姓名,证件类型,证件号码,全年一次性奖金额\nA001,张伟,居民身份证,{staff_id(1)},24000.00\n"


def staff_labour_sheet():
    return f"工号,姓名,证件类型,证件号码,所得项目,收入\nA003,李娜,居民身份证,{staff_id(3)},一般劳务报酬所得,3000.00\n"


def staff_client_export():
    """The tax client's export of the dozen's first month in a ledger (staff_sheet(1)) with its
    bonus and labour, with a difference of each kind planted: 王芳's tax 10.00 more, 李娜's wage
    6900, 孙鹏 left out, and 钱七, whom the ledger does not have. Gives the CSV text and the
    expected status of each (name, 所得项目)."""
    lines = ["姓名,证件号码,所得项目,本期收入,应补(退)税额"]
    expected = {}
    for n, (name, wage, child, elderly) in enumerate(STAFF, 1):
        tax = staff_first_row_tax(wage, child + elderly)
        status = "一致"
        if name == "王芳":
            tax += 1000
            status = "不一致"
        if name == "李娜":
            wage = 6900
            status = "不一致"
        expected[(name, "正常工资薪金所得")] = status if name != "孙鹏" else "未申报"
        if name != "孙鹏":
            lines.append(f"{name},{staff_id(n)},正常工资薪金所得,{wage}.00,{money(tax)}")
    lines.append(f"张伟,{staff_id(1)},全年一次性奖金收入,24000.00,{money(STAFF_BONUS_TAX)}")
    lines.append(f"李娜,{staff_id(3)},一般劳务报酬所得,3000.00,{money(STAFF_LABOUR_TAX)}")
    lines.append(f"钱七,{resident_id('31010119900101999')},正常工资薪金所得,9000.00,0.00")
    expected[("张伟", "全年一次性奖金收入")] = "一致"
    expected[("李娜", "一般劳务报酬所得")] = "一致"
    expected[("钱七", "正常工资薪金所得")] = "账本中没有"
    return "\n".join(lines) + "\n", expected


def choose_file(app, title, path):
    """Types a path into Qt's file chooser titled `title` (its name field has the focus) and takes
    it with Enter."""
    wid = wait_for(lambda: app.window(f"^{title}$"), 10, what=f"the file chooser {title}")
    app.xdo("windowfocus", "--sync", wid)
    time.sleep(0.3)
    app.xdo("key", "ctrl+a")
    type_path(app, path)
    time.sleep(0.2)
    app.xdo("key", "Return")
    wait_for(lambda: not app.window(f"^{title}$"), 10, what=f"the file chooser {title} to close")


def type_path(app, path):
    """Types `path` into the focused field. xdotool types a character no key has by remapping a
    spare key code for a moment, and a busy program may read the key after the mapping is gone:
    under load a Chinese name lost characters (2025-08-年终奖.csv came out as 2025-08-年.csv). Such
    a path is pasted from the clipboard instead, which carries the text whole."""
    if path.isascii():
        app.xdo("type", "--delay", "10", "--", path)
        return
    # xclip stays to serve the selection until another owner takes it or the display ends.
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=path.encode(), env=app.env,
                   check=True, timeout=10)
    app.xdo("key", "ctrl+v")