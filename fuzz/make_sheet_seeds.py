#!/usr/bin/env python3
"""Writes the sheet fuzzer's seeds: a few ordinary sheets and the hostile ones the readers must
refuse quickly and in bounded memory. The bombs are small because they compress well; each unpacks
to just past the limit it tests. `--full` writes full-size bombs instead (for trying the
command-line program by hand; far too big to keep), into the folder given."""
import sys
import zipfile
from pathlib import Path

CONTENT_TYPES = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
                 'package/2006/content-types"/>')
WORKBOOK = ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/'
            'spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/'
            'relationships"><sheets><sheet name="工资" sheetId="1" r:id="rId1"/></sheets></workbook>')
RELS = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/'
        'package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/'
        'officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
SHEET_HEAD = b'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
SHEET_TAIL = b'</sheetData></worksheet>'
SST_HEAD = b'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
SST_TAIL = b'</sst>'


def write_stream(book, name, head, repeat, count, tail):
    """A part of `count` copies of `repeat`, written in pieces so no whole part is ever in memory."""
    with book.open(name, 'w', force_zip64=True) as part:
        part.write(head)
        chunk = repeat * 65536
        for _ in range(count // 65536):
            part.write(chunk)
        part.write(repeat * (count % 65536))
        part.write(tail)


def xlsx(path, rows=None, shared=None):
    """rows/shared: the part's elements as bytes, or a tuple for a part written as a stream."""
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as book:
        book.writestr('[Content_Types].xml', CONTENT_TYPES)
        book.writestr('xl/workbook.xml', WORKBOOK)
        book.writestr('xl/_rels/workbook.xml.rels', RELS)
        for name, part, head, tail in (('xl/sharedStrings.xml', shared, SST_HEAD, SST_TAIL),
                                       ('xl/worksheets/sheet1.xml', rows, SHEET_HEAD, SHEET_TAIL)):
            if part is None:
                continue
            if isinstance(part, tuple):  # (repeat, count[, before, after])
                before, after = part[2:] if len(part) > 2 else (b'', b'')
                write_stream(book, name, head + before, part[0], part[1], after + tail)
            else:
                book.writestr(name, head + part + tail)


def inline(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'.encode()


def seeds(out):
    # Ordinary sheets, for the fuzzer to start from.
    (out / 'pay.csv').write_bytes('姓名,证件类型,证件号码,本期收入\n张三,护照,E1,"8,000.01"\n'.encode())
    (out / 'bonus.csv').write_bytes('姓名*,证件类型*,证件号码*,全年一次性奖金额*,免税收入\n张三,外国护照,E1,36000,1\n'
                                    '李四,外国护照,E1,1,2\n'.encode())
    (out / 'labour.csv').write_bytes('姓名,证件类型,证件号码,所得项目,收入,其他\n张三,外国护照,E1,一般劳务报酬所得,3000,\n'
                                     '张三,外国护照,E1,稿酬所得,1,5\n'.encode())
    header = b''.join(inline(f'{c}1', h) for c, h in zip('ABCD', ('姓名', '证件类型', '证件号码', '本期收入')))
    xlsx(out / 'pay.xlsx', rows=b'<row r="1">' + header + b'</row><row r="2">' + inline('A2', '张三') +
         b'<c r="B2" t="s"><v>0</v></c><c r="C2" t="s"><v>1</v></c><c r="D2"><v>8000.0100000000002</v></c></row>',
         shared='<si><t>护照</t></si><si><t>E1</t><rPh><t>x</t></rPh></si>'.encode())
    # Hostile: each is refused.
    (out / 'unclosed_quote.csv').write_bytes('姓名,备注\n张三,"调薪\n李四,\n'.encode())
    (out / 'bom_then_gb18030.csv').write_bytes(b'\xEF\xBB\xBF' + '姓名\n张三\n'.encode('gb18030'))
    (out / 'empty_lines.csv').write_bytes(b'\n' * 65536)
    (out / 'too_many_columns.csv').write_bytes(b',' * 1000 + b'x\n')
    xlsx(out / 'empty_rows.xlsx', rows=(b'<row/>', 1048576 + 1000))
    xlsx(out / 'empty_shared_strings.xlsx', rows=b'', shared=(b'<si/>', (1 << 24) + 1000))
    xlsx(out / 'long_cell.xlsx', rows=b'<row r="1">' + inline('A1', 'a' * 100000) + b'</row>')
    xlsx(out / 'column_xfd.xlsx', rows=b''.join(b'<row r="%d"><c r="XFD%d"><v>1</v></c></row>' % (r, r)
                                                for r in range(1, 1001)))
    xlsx(out / 'out_of_order.xlsx', rows=b'<row r="2">' + inline('E2', 'e') + inline('D2', 'd') + b'</row>')
    xlsx(out / 'same_cell_twice.xlsx', rows=b'<row r="2">' + inline('D2', 'a') + inline('D2', 'b') + b'</row>')
    xlsx(out / 'cell_in_another_row.xlsx', rows=b'<row r="2">' + inline('A7', 'a') + b'</row>')
    xlsx(out / 'shared_index_past_end.xlsx', rows=b'<row r="5"><c r="D5" t="s"><v>7</v></c></row>',
         shared=b'<si><t>a</t></si>')
    xlsx(out / 'bad_utf8.xlsx', rows=b'<row r="1"><c r="A1" t="inlineStr"><is><t>\xff\xfe</t></is></c></row>')


def full(out):
    # The sizes found by hand: each unpacks to gigabytes.
    xlsx(out / 'empty_rows.xlsx', rows=(b'<row/>', 250_000_000))
    xlsx(out / 'empty_shared_strings.xlsx', rows=b'', shared=(b'<si/>', 300_000_000))
    xlsx(out / 'long_cell.xlsx', rows=(b'a', 1 << 30, b'<row r="1"><c r="A1" t="inlineStr"><is><t>',
                                       b'</t></is></c></row>'))
    xlsx(out / 'column_xfd.xlsx', rows=b''.join(b'<row r="%d"><c r="XFD%d"><v>1</v></c></row>' % (r, r)
                                                for r in range(1, 10001)))
    with open(out / 'empty_lines.csv', 'wb') as csv:
        for _ in range(100):
            csv.write(b'\n' * 1_000_000)


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == '--full':
        full(Path(sys.argv[2]))
    else:
        seeds(Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent / 'corpus' / 'sheet_fuzz')
