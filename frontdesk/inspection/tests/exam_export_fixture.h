/*
 * Builds filled-in inspection records for the export tests and reads a finished workbook back as
 * plain text lines. The builders fill the fixed-size text fields through Put, and tests nest their
 * results: items in a section, sections in a detail, beside a record with the same inspection id.
 * After an export, ReadWorkbook saves the Python script to a scratch folder, runs it on the
 * workbook and returns its output lines, which tests look up by exact text. ReadWorkbook needs
 * python3 with openpyxl on the machine, and MakeJpeg needs ffmpeg.
 */
#pragma once
// Records of exported inspections for the export tests, and the workbook
// read back by an independent reader (python3's openpyxl for cells, merges,
// fills and row heights; the drawing part for the pictures' anchors and
// sizes) into lines such as "v A1 text", "m A1:J1", "f A13 FFF5912F",
// "h 15 70", "i D15 1524000 889000".
#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>
#include <vexor/testsupport/temp_dir.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace examexport {

// Taking the array by reference lets N be deduced, so the field's own size sets the limit.
// Clearing first and copying at most N - 1 bytes keeps the text terminated; longer text is cut at
// a byte, not at a character boundary.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::strncpy(field, text.c_str(), N - 1);
}

// The remark is derived from the title, so each item's note can be told apart in the output:
// "back" gets "note back".
inline SdkExamResultItem Item(const std::string& title, float score, float total, int itemType = 0) {
  SdkExamResultItem item;
  item.fScore = score;
  item.fTotalScore = total;
  item.nItemType = itemType;
  Put(item.achTitle, title);
  Put(item.achRemark, "note " + title);
  return item;
}

inline SdkExamItemPicture Picture(int64_t id, const std::string& fileName, const std::string& url) {
  SdkExamItemPicture picture;
  picture.nExaminePicId = id;
  Put(picture.achFileName, fileName);
  Put(picture.achUrl, url);
  return picture;
}

// An empty item list is allowed and gives a section with a title only.
inline SdkExamCategory Section(const std::string& title, std::initializer_list<SdkExamResultItem> items) {
  SdkExamCategory category;
  Put(category.achTitle, title);
  category.lstItems = items;
  return category;
}

// items and valid land in different counters, so a test can tell which one an export prints:
// Record(0, 19, 28, 6, 5) appears in the text report as 5 assessment items, the nFullMark value.
inline SdkStoreExamInfo Record(int type, float score, float total, int items, int valid) {
  SdkStoreExamInfo exam{};
  exam.nType = type;
  exam.nExamineId = 7001;
  exam.fScore = score;
  exam.fTotalScore = total;
  exam.nItemCount = items;
  exam.nFullMark = valid;
  exam.nIgnoreItemCount = 1;
  exam.nPicItemCount = 2;
  exam.nStartExamine = 1767225600;  // 2026-01-01 00:00:00 UTC
  exam.nEndExamine = 1767226261;    // 00:11:01
  exam.nCreateTime = 1767229509;    // 01:05:09
  Put(exam.achStoreName, "North One");
  Put(exam.achStoreCode, "C301");
  Put(exam.achTitle, "Template 1");
  return exam;
}

// Uses the same inspection id as Record, so the two describe one inspection. No sections are
// added; tests assign lstCategories when they need them.
inline SdkStoreExamDetail Detail(int valueType) {
  SdkStoreExamDetail detail;
  detail.nExamineId = 7001;
  detail.nValueType = valueType;
  detail.nPlatform = 1;
  Put(detail.achMissionTitle, "Morning round");
  Put(detail.achAuditorName, "Bob Clerk");
  return detail;
}

inline SdkUserInfo User(const std::string& realName) {
  SdkUserInfo user{};
  Put(user.achRealName, realName);
  return user;
}

// Cell lines come from the first sheet only. Line breaks inside a value are written as a backslash
// and n, so one cell stays one line. An "a" line appears only for a filled cell that is not
// left-aligned and vertically centred. Drawing anchors count from zero, so column 3 and row 14 are
// reported as D15.
inline constexpr const char* kWorkbookDumpScript = R"PY(
import sys, zipfile, xml.etree.ElementTree as ET
import openpyxl
from openpyxl.utils import get_column_letter
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
out = ["t " + ws.title]
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            out.append("v %s %s" % (c.coordinate, str(c.value).replace("\n", "\\n")))
        if c.fill is not None and c.fill.patternType == "solid":
            out.append("f %s %s" % (c.coordinate, c.fill.fgColor.rgb))
        if c.alignment.wrap_text:
            out.append("w %s" % c.coordinate)
        if c.value is not None and (c.alignment.horizontal != "left" or c.alignment.vertical != "center"):
            out.append("a %s unaligned" % c.coordinate)
for r in ws.merged_cells.ranges:
    out.append("m " + str(r))
for r, d in ws.row_dimensions.items():
    if d.height is not None:
        out.append("h %d %g" % (r, d.height))
for key, d in ws.column_dimensions.items():
    out.append("c %s:%s %s" % (get_column_letter(d.min), get_column_letter(d.max), repr(d.width)))
ns = {"xdr": "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing",
      "a": "http://schemas.openxmlformats.org/drawingml/2006/main"}
z = zipfile.ZipFile(sys.argv[1])
for name in z.namelist():
    if name.startswith("xl/drawings/drawing") and name.endswith(".xml"):
        root = ET.fromstring(z.read(name))
        for anchor in root:
            frm = anchor.find("xdr:from", ns)
            ext = anchor.find("xdr:pic/xdr:spPr/a:xfrm/a:ext", ns)
            if frm is None or ext is None:
                continue
            col = int(frm.find("xdr:col", ns).text)
            row = int(frm.find("xdr:row", ns).text)
            out.append("i %s%d %s %s" % (get_column_letter(col + 1), row + 1, ext.get("cx"), ext.get("cy")))
sys.stdout.write("\n".join(out) + "\n")
)PY";

// The workbook's lines; "unreadable" when the reader refuses the file.
inline std::multiset<std::string> ReadWorkbook(const std::string& workbook, const vextest::TempDir& scratch,
                                               const std::string& tag) {
  // The tag keeps the files of several reads in one scratch folder apart.
  const std::string script = scratch.File(tag + "_dump.py");
  const std::string out = scratch.File(tag + "_dump.txt");
  vextest::WriteFile(script, kWorkbookDumpScript);
  const std::string command = "/usr/bin/python3 '" + script + "' '" + workbook + "' > '" + out + "' 2>/dev/null";
  // The script's error output is discarded, so a missing interpreter or module gives the same
  // "unreadable" as a damaged workbook.
  if (std::system(command.c_str()) != 0) return {"unreadable"};
  // A multiset keeps repeated lines countable but drops their order, so tests check presence and
  // number, not sequence.
  std::multiset<std::string> lines;
  std::istringstream in(vextest::ReadFile(out));
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// A real JPEG of the given size made by ffmpeg.
inline bool MakeJpeg(const std::string& path, int width, int height) {
  // ffmpeg picks the format from the extension of path, so path must end in a JPEG one. The empty
  // standard input stops it from waiting for keys.
  const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=" + std::to_string(width) + "x" +
                              std::to_string(height) + " -frames:v 1 '" + path + "' </dev/null";
  return std::system(command.c_str()) == 0;
}

}  // namespace examexport
