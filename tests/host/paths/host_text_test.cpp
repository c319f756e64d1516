// The host's messages reach the screen whatever characters they hold.
#include <gtest/gtest.h>

#include "host/host_text.h"
#include "platform/afx/qt_text.h"

namespace hosttest {
namespace {

TEST(HostText, GbkForDisplay) {
  struct Case {
    const char* utf8;
    const char* shownUtf8;
  } cases[] = {
      {"帐簿 /tmp/a.db", "帐簿 /tmp/a.db"},
      {"Kornval® 书™", "Kornval? 书?"},  // characters code page 936 lacks
      {"a\x80" "b\xE4\xB9" "c", "a?b??c"},  // a stray continuation byte, a cut sequence
      {"\xF0\x9F\x98\x80!", "?!"},          // one character outside the BMP is one "?"
      {"", ""},
  };
  for (const Case& c : cases) {
    const CString shown = host::GbkForDisplay(c.utf8);
    EXPECT_EQ(afx::ToQString(shown).toStdString(), c.shownUtf8) << c.utf8;
  }
}

// A description in UTF-8 with Chinese characters (a path, a provider message) used to be put
// into the code page 936 message as raw bytes, which the message box could not convert.
TEST(HostText, DatabaseErrorTextConvertsTheDescription) {
  const _com_error error(E_FAIL, _bstr_t::FromUtf8("file is not a database: \"/home/张三/坏.db\""));
  const CString text = host::DatabaseErrorText(error);
  QString shown;
  ASSERT_NO_THROW(shown = afx::ToQString(text));
  EXPECT_TRUE(shown.endsWith(QString::fromUtf8("\r\n\r\nfile is not a database: \"/home/张三/坏.db\""))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(afx::ToQString(error.ErrorMessage())));
}

TEST(HostText, GbkFileNameIsStrict) {
  CString gbk;
  ASSERT_TRUE(host::GbkFileName("/home/张三/.config/kornval/", gbk));
  EXPECT_EQ(afx::ToQString(gbk), QString::fromUtf8("/home/张三/.config/kornval/"));
  EXPECT_FALSE(host::GbkFileName("/home/Jürgen®/", gbk));
  EXPECT_FALSE(host::GbkFileName("/home/\xFF/", gbk));
}

}  // namespace
}  // namespace hosttest
