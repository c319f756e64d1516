#include "platform/win32/system_message.h"

#include <string_view>

#include "platform/win32/codepage.h"

namespace win32 {
namespace {

struct Message {
  DWORD code;
  std::string_view utf8;
};

// Codes the module, the data layer and the text conversion raise. Codes of the data provider
// itself (0x80040Exx) have no system message, so they show the "IDispatch error" fallback.
constexpr Message kMessages[] = {
    {0x80004001u, "未实现"},
    {0x80004002u, "不支持此接口"},
    {0x80004003u, "无效指针"},
    {0x80004005u, "未指定的错误"},
    {0x8007000Eu, "内存不足，无法完成此操作。"},
    {0x80070057u, "参数错误。"},
    {0x80070459u, "在多字节的目标代码页中，没有此 Unicode 字符可以映射到的字符。"},
    {0x80020005u, "类型不匹配。"},
    {0x8002000Au, "溢出。"},
    {0x80040154u, "没有注册类"},
};

}  // namespace

bool SystemMessageText(DWORD code, std::string& text) {
  for (const Message& m : kMessages)
    if (m.code == code) {
      DWORD error = 0;
      if (!Utf8ToGbk(m.utf8, text, error)) return false;
      text += "\r\n";
      return true;
    }
  return false;
}

}  // namespace win32
