#pragma once
// The payslips drawn with Qt: A4 pages of slips one below the other, a dashed cut line between
// them. One drawing for every paged device, so the PDF the clerk saves and the page the printer
// gives are the same.
//
//   QPdfWriter writer("2025-07.pdf"); // or a QPrinter with full-page A4
//   QPainter painter(&writer);
//   int pages = payrun::PaintSlips(painter, writer, slips);
#include <span>
#include <string>
#include <vector>

#include "payroll/Payslip.h"

class QPagedPaintDevice;
class QPainter;

namespace payrun {

// Whether a Chinese font is there to draw the slips with: without one Qt draws every name as
// empty boxes, and the page would look right.
bool SlipsFontFound();

// "姓名（证件号码）" of each slip whose name holds a character none of the slips' fonts installed
// here has (a rare one of CJK Extension B, without a font such as fonts-hanazono): drawn as an
// empty box, that name would not read.
std::vector<std::string> UndrawnNames(std::span<const Payslip> slips);

// Paints `slips` through `painter`, begun on `device`, in device units at the device's resolution
// from the paper's top left corner of A4 portrait pages, starting a page on `device` when one is
// full. The pages painted; 0 when a new page could not be started.
int PaintSlips(QPainter& painter, QPagedPaintDevice& device, std::span<const Payslip> slips);

} // namespace payrun
