// FF: the static database utilities of the module.
#pragma once

#include <cstdint>

#include "frame/export.h"
#include "platform/ado/ado.h"
#include "platform/afx/cstring.h"
#include "utilities/variant.h"

class KV_API FF {
 public:
  FF() = default;
  FF(const FF&) = default;
  FF& operator=(const FF&) = default;
  virtual ~FF() = default;

  static CTNVariant m_var;  // constructed when the module loads, value -1; the module never writes it
  static CTNVariant& RefVariant();

  // Checks that the open database on `connection` is an account book of the application and
  // reads its data version into `version`. 1 on success; 0 when the file was refused (the user
  // has been told, `version` unchanged). A database error ends the process.
  static int DbTestAndGetVer(_ConnectionPtr& connection, int& version);
  // A new identifier of 16 capital letters A to P from the UTC date and time and the tick count.
  static CString MakeDbID();
  // True when the operator holds the right. A database error ends the process.
  static bool IsPurview(_ConnectionPtr& connection, std::int32_t operatorId, std::int16_t right);

 private:
  // Their rules are in utilities/ff_rules.h.
  static bool GetDbVer(CString text, int& version);
  static void MixWordToDWord(std::uint16_t first, std::uint16_t second, std::uint32_t& result);
  static void CutDWordToWord(std::uint32_t word, std::uint16_t& first, std::uint16_t& second);
};
