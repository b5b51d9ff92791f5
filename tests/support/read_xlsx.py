#!/usr/bin/env python3
"""Prints an .xlsx file's first sheet as JSON, for the tests: its name, frozen
panes, column widths and every cell's type, value, weight and colours."""
import json
import sys

from openpyxl import load_workbook
from openpyxl.utils import get_column_letter

book = load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = []
for row in sheet.iter_rows():
    cells = []
    for cell in row:
        fill = cell.fill.fgColor.rgb if cell.fill is not None and cell.fill.fill_type == "solid" else None
        font = cell.font.color.rgb if cell.font is not None and cell.font.color is not None else None
        cells.append({"type": cell.data_type, "value": cell.value, "bold": bool(cell.font.b),
                      "fill": fill if isinstance(fill, str) else None,
                      "font": font if isinstance(font, str) else None})
    rows.append(cells)
widths = [sheet.column_dimensions[get_column_letter(c)].width for c in range(1, sheet.max_column + 1)]
print(json.dumps({"sheets": book.sheetnames, "freeze": sheet.freeze_panes, "widths": widths, "rows": rows},
                 ensure_ascii=False))
