// _variant_t: a typed value of COM, as field values and arguments of the data layer travel.
#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/decimal.h"

using VARTYPE = std::uint16_t;
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_DECIMAL = 14,
  VT_I8 = 20,
};

class _variant_t {
 public:
  _variant_t() = default;
  _variant_t(short v) : vt(VT_I2), m_int(v) {}                       // NOLINT
  _variant_t(int v) : vt(VT_I4), m_int(v) {}                         // NOLINT
  // Unlike Windows: long is 64 bits here but 32 there, where it makes a
  // VT_I4. A value beyond 32 bits raises DISP_E_OVERFLOW instead of being cut.
  _variant_t(long v);  // NOLINT
  _variant_t(long long v) : vt(VT_I8), m_int(v) {}                   // NOLINT
  _variant_t(double v) : vt(VT_R8), m_double(v) {}                   // NOLINT
  _variant_t(bool v) : vt(VT_BOOL), m_int(v ? -1 : 0) {}             // NOLINT
  _variant_t(const DECIMAL& v) : vt(VT_DECIMAL), m_decimal(v) {}     // NOLINT
  _variant_t(const _bstr_t& v) : vt(VT_BSTR), m_text(v) {}           // NOLINT
  _variant_t(_bstr_t&& v) : vt(VT_BSTR), m_text(std::move(v)) {}     // NOLINT
  _variant_t(const char* gbk) : vt(VT_BSTR), m_text(gbk) {}          // NOLINT

  static _variant_t Null() {
    _variant_t v;
    v.vt = VT_NULL;
    return v;
  }
  // The "missing argument" marker of optional parameters.
  static const _variant_t& Missing();

  VARTYPE vt = VT_EMPTY;

  bool IsNull() const { return vt == VT_NULL; }
  bool IsMissing() const { return vt == VT_ERROR; }

  // Conversions as the platform's variant type changes do them. Each raises _com_error:
  // DISP_E_TYPEMISMATCH for a null or a text that is no number, DISP_E_OVERFLOW when the value
  // does not fit. An empty value converts to 0 or the empty text.
  operator short() const;         // NOLINT
  operator int() const;           // NOLINT
  operator long() const;          // NOLINT
  operator double() const;        // NOLINT
  operator bool() const;          // NOLINT
  operator DECIMAL() const;       // NOLINT
  operator _bstr_t() const&;      // NOLINT: the text form of any value but null
  operator _bstr_t() &&;          // NOLINT: the same, moving the text out of a temporary
  std::int64_t ToInt64() const;

  // Direct access for the data layer.
  std::int64_t IntValue() const { return m_int; }
  double DoubleValue() const { return m_double; }
  const DECIMAL& DecimalValue() const { return m_decimal; }
  const _bstr_t& TextValue() const { return m_text; }

 private:
  std::int64_t m_int = 0;
  double m_double = 0;
  DECIMAL m_decimal{};
  _bstr_t m_text;
};

extern const _variant_t& vtMissing;
