"""The page of labour payments and the annual settlement end to end: opened by its button in the
real window, a labour payment typed in and its tax read from the copy, then a settlement on the
second tab."""
import sys
import time

from e2e_util import (App, COPY_PAYMENT, COPY_SETTLEMENT, NAV_BUTTONS, PAYMENT, SETTLEMENT_EXAMPLE,
                      SETTLEMENT_FIELDS, SETTLEMENT_TAB, check, copied, enter, page_point, settle, xvfb)

def copied_rows(app, button):
    return dict(line.split("\t") for line in copied(app, button).splitlines())


def main(talvex):
    with xvfb() as env:
        app = App(env, talvex)
        try:
            settle(app)
            app.click(*NAV_BUTTONS["chkBtnComprehensiveIncome"])
            enter(app, PAYMENT, "50000")
            time.sleep(0.3)
            rows = copied_rows(app, COPY_PAYMENT)
            check(rows.get("所得项目") == "劳务报酬" and rows.get("收入额") == "40000.00",
                  f"a labour payment of 50000 has an income amount of 40000 (got {rows})")
            check(rows.get("应扣缴税额") == "10000.00", f"and 10000.00 tax withheld (got {rows.get('应扣缴税额')})")

            app.click(*page_point(*SETTLEMENT_TAB))
            for field, digits in SETTLEMENT_EXAMPLE:
                enter(app, SETTLEMENT_FIELDS[field], digits)
            time.sleep(0.3)
            rows = copied_rows(app, COPY_SETTLEMENT)
            check(rows.get("应纳税额") == "9080.00" and rows.get("应补(退)税额") == "-2920.00",
                  f"the settlement's tax is 9080.00 and 2920.00 comes back (got {rows})")
            check(rows.get("汇算结果") == "申请退税", f"the person applies for the refund (got {rows.get('汇算结果')})")
        finally:
            app.close()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
