/*
 * Checks account books, looks up operator rights and makes identifiers. The database functions
 * each create a recordset of their own on the caller's connection and run their queries inside
 * GuardDatabase. MakeDbID packs the clock and the tick count into four 16-bit words, mixes them in
 * pairs and spells the result in letters. The bit mixing and the version check themselves are in
 * ff_rules.
 */
#include "utilities/ff.h"

#include <cctype>
#include <cstdlib>

#include "frame/database_access.h"
#include "platform/afx/message_box.h"
#include "platform/win32/system_time.h"
#include "utilities/ff_rules.h"

// Refers to the one static object, so a write through it is seen by later callers.
CTNVariant& FF::RefVariant() { return m_var; }

namespace {

void NotAccountBook() { AfxMessageBox(GBK("非帐簿文件。"), MB_ICONSTOP); }

// Days from 30 December 1899 to the date (the date serial of its midnight).
long DaySerial(int year, int month, int day) {
  // Days from the civil epoch 1970-01-01 (proleptic Gregorian).
  year -= month <= 2;
  // Years start in March here, which puts the leap day last. An era is 400 years or 146097 days;
  // the -399 makes the division round down for negative years.
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yoe = year - era * 400;
  // Days since 1 March: 14 January 2011 counts as month 10 of 2010, so (153 * 10 + 2) / 5 + 13 =
  // 319. The steps below then give 14988 and, with 25569 added, 40557.
  const long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long daysSince1970 = era * 146097 + doe - 719468;
  return daysSince1970 + 25569;  // 1899-12-30 lies 25569 days before 1970-01-01
}

}  // namespace

int FF::DbTestAndGetVer(_ConnectionPtr& connection, int& version) {
  _RecordsetPtr set;
  set.CreateInstance("ADODB.Recordset");
  return GuardDatabase([&]() -> int {
    OpenQuery(set, "SELECT * FROM System WHERE sKey_Sys='DataName'", connection);
    if (set->IsEOF()) {
      set->Close();
      NotAccountBook();
      return 0;
    }
    _variant_t value = set->GetCollect("sValue_Sys");
    // NULL is caught before the conversion to text, so that it counts as a refusal.
    if (value.vt == VT_NULL) {
      set->Close();
      NotAccountBook();
      return 0;
    }
    if (CString(static_cast<const char*>(static_cast<_bstr_t>(value))) != "Kornval") {
      set->Close();
      NotAccountBook();
      return 0;
    }
    // The same recordset serves the second query, and an open one can't be opened again.
    set->Close();

    OpenQuery(set, "SELECT * FROM System WHERE sKey_Sys='DataVer'", connection);
    if (set->IsEOF()) {
      set->Close();
      NotAccountBook();
      return 0;
    }
    value = set->GetCollect("sValue_Sys");
    if (value.vt == VT_NULL) {
      set->Close();
      NotAccountBook();
      return 0;
    }
    const CString text(static_cast<const char*>(static_cast<_bstr_t>(value)));
    // `version` is written only when the text is accepted, so the caller's value survives a
    // refusal.
    if (!GetDbVer(text, version)) {
      // The recordset is not closed here; releasing it closes it.
      AfxMessageBox(GBK("无法识别的数据文件版本。"), MB_ICONSTOP);
      return 0;
    }
    set = nullptr;
    return 1;
  });
}

bool FF::GetDbVer(CString text, int& version) { return ff_rules::ReadDbVersion(text, version); }

CString FF::MakeDbID() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  const auto day = static_cast<std::uint16_t>(DaySerial(now.wYear, now.wMonth, now.wDay) & 0xFFFF);
  const auto tick = static_cast<std::uint16_t>(GetTickCount() & 0xFFFF);
  // At most 86399999 (0x5265BFF) at 23:59:59.999, too large for one word, hence the two halves
  // below.
  const std::uint32_t timeOfDay =
      ((now.wHour * 60u + now.wMinute) * 60u + now.wSecond) * 1000u + now.wMilliseconds;
  std::uint32_t first = 0, second = 0;
  MixWordToDWord(day, tick, first);
  // The low word goes first; swapping the halves would change the identifiers.
  MixWordToDWord(static_cast<std::uint16_t>(timeOfDay & 0xFFFF), static_cast<std::uint16_t>(timeOfDay >> 16), second);
  CString id;
  id.Format("%08X%08X", first, second);
  // '0' + 23 is 'G' and '9' + 23 is 'P'. A to F stay, so the 16 hex digits remain distinct.
  for (int i = 0; i < id.GetLength(); ++i)
    if (id[i] >= '0' && id[i] <= '9') id.SetAt(i, static_cast<char>(id[i] + 23));
  return id;
}

bool FF::IsPurview(_ConnectionPtr& connection, std::int32_t operatorId, std::int16_t right) {
  _RecordsetPtr set;
  set.CreateInstance("ADODB.Recordset");
  return GuardDatabase([&] {
    CString sql;
    sql.Format("SELECT * FROM Purview WHERE nOpID_Pur=%d AND nType_Pur=%d", operatorId, static_cast<int>(right));
    OpenQuery(set, sql, connection);
    // One matching row is enough; duplicates make no difference.
    const bool holds = !set->IsEOF();
    set->Close();
    set = nullptr;
    return holds;
  });
}

void FF::MixWordToDWord(std::uint16_t first, std::uint16_t second, std::uint32_t& result) {
  result = ff_rules::MixWords(first, second);
}

void FF::CutDWordToWord(std::uint32_t word, std::uint16_t& first, std::uint16_t& second) {
  ff_rules::CutWord(word, first, second);
}
