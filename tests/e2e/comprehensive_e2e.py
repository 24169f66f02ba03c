"""The page of labour payments and the annual settlement end to end: opened by its button in the
real window, a labour payment typed in and its tax read from the copy, then a settlement on the
second tab."""
import sys
import time

from e2e_util import App, NAV_BUTTONS, settle, page_point, xvfb

# Page coordinates. The tabs' contents start at TAB; the tab row above them.
TAB = (10, 31)
SETTLEMENT_TAB = (8 + 130, 4 + 12)


def on_tab(x, y):
    return page_point(TAB[0] + x, TAB[1] + y)


PAYMENT = (114 + 125, 14 + 34 + 12)
COPY_PAYMENT = (282 + 41, 14 + 34 * 7 + 44 + 13)
SETTLEMENT_FIELDS = {"wages": (96 + 48, 8 + 12), "labour": (96 + 48, 38 + 12), "insurance": (96 + 48, 188 + 12),
                     "additional": (96 + 48, 218 + 12), "prepaid": (96 + 48, 308 + 12)}
COPY_SETTLEMENT = (276 + 48, 8 + 30 * 10 + 13)


def check(cond, message):
    if not cond:
        raise AssertionError(message)
    print("ok:", message)


def enter(app, field, digits):
    """A whole number typed into a money field showing 0.00, from the start of its text."""
    app.click(*on_tab(*field))
    app.keys("Home")
    app.type(digits + ".")


def copied(app, button):
    app.click(*on_tab(*button))
    app.press_in("^完成$")
    return dict(line.split("\t") for line in app.clipboard().splitlines())


def main(talvex):
    with xvfb() as env:
        app = App(env, talvex)
        try:
            settle(app)
            app.click(*NAV_BUTTONS["chkBtnComprehensiveIncome"])
            enter(app, PAYMENT, "50000")
            time.sleep(0.3)
            rows = copied(app, COPY_PAYMENT)
            check(rows.get("所得项目") == "劳务报酬" and rows.get("收入额") == "40000.00",
                  f"a labour payment of 50000 has an income amount of 40000 (got {rows})")
            check(rows.get("应扣缴税额") == "10000.00", f"and 10000.00 tax withheld (got {rows.get('应扣缴税额')})")

            app.click(*page_point(*SETTLEMENT_TAB))
            for field, digits in [("wages", "200000"), ("labour", "10000"), ("insurance", "20000"),
                                  ("additional", "12000"), ("prepaid", "12000")]:
                enter(app, SETTLEMENT_FIELDS[field], digits)
            time.sleep(0.3)
            rows = copied(app, COPY_SETTLEMENT)
            check(rows.get("应纳税额") == "9080.00" and rows.get("应补(退)税额") == "-2920.00",
                  f"the settlement's tax is 9080.00 and 2920.00 comes back (got {rows})")
            check(rows.get("汇算结果") == "申请退税", f"the person applies for the refund (got {rows.get('汇算结果')})")
        finally:
            app.close()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
