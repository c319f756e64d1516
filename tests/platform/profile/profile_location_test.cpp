// Where a file name leads, and what reads and writes leave in the file system.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "platform/win32/profile.h"
#include "temp_folder.h"

namespace {

// Restores an environment variable when the test ends.
class SavedEnv {
 public:
  // Keeps the name pointer without copying it, so the name must outlive this object; the fixture
  // passes literals.
  explicit SavedEnv(const char* name) : name_(name) {
    // The value is copied because a later setenv may invalidate the pointer from getenv. A
    // variable that was unset stays nullopt and is unset again at the end, which differs from one
    // set to an empty text.
    if (const char* v = std::getenv(name)) value_ = v;
  }
  ~SavedEnv() {
    if (value_) setenv(name_, value_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> value_;
};

class ProfileLocation : public ::testing::Test {
 protected:
  TempFolder folder_;
  // Members are destroyed in reverse order, so both variables are restored before the folder they
  // may point into is destroyed.
  SavedEnv home_{"HOME"};
  SavedEnv xdg_{"XDG_CONFIG_HOME"};
};

// Returns "none" when the value is not found, so a test cannot use that text as a stored value;
// longer values are cut to 31 bytes.
std::string ReadValue(const char* file) {
  char buffer[32];
  GetPrivateProfileStringA("A", "k", "none", buffer, sizeof buffer, file);
  return buffer;
}

TEST_F(ProfileLocation, BareNameLivesInXdgConfigHome) {
  setenv("XDG_CONFIG_HOME", (folder_ / "xdg").c_str(), 1);
  setenv("HOME", (folder_ / "home").c_str(), 1);
  ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "v", "Kornval.ini"));
  EXPECT_EQ(TempFolder::ReadPath(folder_ / "xdg/kornval/Kornval.ini"), "[A]\nk=v\n");
  // Neither folder existed before, so the write created the path below xdg, and the absence of
  // "home" shows that HOME was not used.
  EXPECT_EQ(folder_.Entries(), std::set<std::string>{"xdg"});
  EXPECT_EQ(ReadValue("Kornval.ini"), "v");
}

TEST_F(ProfileLocation, BareNameFallsBackToHomeConfigWhenXdgUnsetOrRelative) {
  setenv("HOME", (folder_ / "home").c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "v1", "Kornval.ini"));
  EXPECT_EQ(TempFolder::ReadPath(folder_ / "home/.config/kornval/Kornval.ini"), "[A]\nk=v1\n");
  // A relative path here is ignored as if the variable were unset, so this write replaces v1 in
  // the same file under home.
  setenv("XDG_CONFIG_HOME", "relative/dir", 1);
  ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "v2", "Kornval.ini"));
  EXPECT_EQ(TempFolder::ReadPath(folder_ / "home/.config/kornval/Kornval.ini"), "[A]\nk=v2\n");
  EXPECT_EQ(ReadValue("Kornval.ini"), "v2");
}

TEST_F(ProfileLocation, ReadsAndWritesThatChangeNothingCreateNothing) {
  setenv("XDG_CONFIG_HOME", (folder_ / "xdg").c_str(), 1);
  EXPECT_EQ(ReadValue("Kornval.ini"), "none");
  EXPECT_EQ(GetPrivateProfileIntA("A", "k", 3, "Kornval.ini"), 3u);
  EXPECT_EQ(ReadValue((folder_ / "sub/missing.ini").c_str()), "none");
  // A null value deletes the key and a null key deletes the section; with nothing to delete, the
  // call succeeds and makes neither folder nor file.
  EXPECT_TRUE(WritePrivateProfileStringA("A", "k", nullptr, "Kornval.ini"));
  EXPECT_TRUE(WritePrivateProfileStringA("A", nullptr, nullptr, "Kornval.ini"));
  EXPECT_TRUE(WritePrivateProfileStringA("A", "k", nullptr, (folder_ / "missing.ini").c_str()));
  folder_.Put("present.ini", "[A]\nk=v\n");
  EXPECT_EQ(ReadValue((folder_ / "present.ini").c_str()), "v");
  EXPECT_EQ(folder_.Entries(), std::set<std::string>{"present.ini"});
}

// A write that finds its value in place neither locks nor replaces the file.
TEST_F(ProfileLocation, WriteOfTheStoredValueKeepsTheSameFile) {
  const std::string path = folder_ / "same.ini";
  folder_.Put("same.ini", "[A]\r\nk = 1\r\n");
  struct stat before {}, after {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  // Section and key match without regard to case, and the blanks around "=" are not part of the
  // value, so "1" is already stored. The next call deletes from a section that does not exist.
  EXPECT_TRUE(WritePrivateProfileStringA("a", "K", "1", path.c_str()));
  EXPECT_TRUE(WritePrivateProfileStringA("B", "k", nullptr, path.c_str()));
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  // Replacing the file by renaming another over it would change the inode number; equal content
  // alone would not show that.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(folder_.Read("same.ini"), "[A]\r\nk = 1\r\n");
}

// File names are code page 936 text; the file system holds UTF-8 names.
TEST_F(ProfileLocation, CodePage936NamesMeetTheFileSystemAsUtf8) {
  // The same folder name in two encodings: the folder is made under its UTF-8 name, while the
  // calls receive the code page 936 bytes.
  const std::string utf8Folder = folder_ / "\xE8\xBF\x9B\xE9\x94\x80\xE5\xAD\x98";  // 进销存
  const std::string gbkFolder = folder_ / "\xBD\xF8\xCF\xFA\xB4\xE6";
  ASSERT_EQ(mkdir(utf8Folder.c_str(), 0700), 0);
  const std::string gbkFile = gbkFolder + "/\xC9\xE8\xD6\xC3.ini";  // 设置.ini
  ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "v", gbkFile.c_str()));
  EXPECT_EQ(TempFolder::ReadPath(utf8Folder + "/\xE8\xAE\xBE\xE7\xBD\xAE.ini"), "[A]\nk=v\n");
  EXPECT_EQ(ReadValue(gbkFile.c_str()), "v");
  EXPECT_EQ(folder_.Entries(), std::set<std::string>{"\xE8\xBF\x9B\xE9\x94\x80\xE5\xAD\x98"});

  // A bare name goes into the config folder the same way.
  setenv("XDG_CONFIG_HOME", (folder_ / "xdg").c_str(), 1);
  ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "bare", "\xC9\xE8\xD6\xC3.ini"));
  EXPECT_EQ(TempFolder::ReadPath(folder_ / "xdg/kornval/\xE8\xAE\xBE\xE7\xBD\xAE.ini"), "[A]\nk=bare\n");

  // A name that is no code page 936 text names no file: reads give the default, writes fail.
  folder_.Put("\xFF.ini", "[A]\nk=v\n");
  // A file with exactly these bytes exists, so the default shows that the name was refused and not
  // passed on unconverted.
  EXPECT_EQ(ReadValue((folder_ / "\xFF.ini").c_str()), "none");
  EXPECT_EQ(GetPrivateProfileIntA("A", "k", 3, (folder_ / "\xFF.ini").c_str()), 3u);
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "w", (folder_ / "\xFF.ini").c_str()));
  // 0x81 begins a two-byte character but no trail byte follows, so the name cannot be converted.
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "w", (gbkFolder + "/\x81").c_str()));
  EXPECT_EQ(folder_.Read("\xFF.ini"), "[A]\nk=v\n");
}

TEST_F(ProfileLocation, NameWithSlashIsRelativeToCurrentFolder) {
  // With a null buffer, getcwd allocates the result, which is freed below.
  char* previous = getcwd(nullptr, 0);
  ASSERT_NE(previous, nullptr);
  ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  ASSERT_EQ(mkdir("sub", 0700), 0);
  // Results are kept and checked after the return to the previous folder, so a failed write cannot
  // end the test while the process is still in the temporary one.
  BOOL inSub = WritePrivateProfileStringA("A", "k", "s", "sub/a.ini");
  BOOL inHere = WritePrivateProfileStringA("A", "k", "h", "./b.ini");
  ASSERT_EQ(chdir(previous), 0);
  std::free(previous);
  EXPECT_TRUE(inSub);
  EXPECT_TRUE(inHere);
  EXPECT_EQ(folder_.Read("sub/a.ini"), "[A]\nk=s\n");
  EXPECT_EQ(folder_.Read("b.ini"), "[A]\nk=h\n");
}

TEST_F(ProfileLocation, WriteThroughSymbolicLinkUpdatesTarget) {
  folder_.Put("real.ini", "[A]\nk=old\n");
  // The link's target is relative to the folder of the link, not to the current folder.
  ASSERT_EQ(symlink("real.ini", (folder_ / "link.ini").c_str()), 0);
  ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "new", (folder_ / "link.ini").c_str()));
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and could not show whether the link had
  // been replaced by a plain file.
  ASSERT_EQ(lstat((folder_ / "link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(folder_.Read("real.ini"), "[A]\nk=new\n");
}

TEST_F(ProfileLocation, RewriteKeepsPermissionBitsAndNewFileFollowsUmask) {
  folder_.Put("kept.ini", "[A]\nk=1\n");
  ASSERT_EQ(chmod((folder_ / "kept.ini").c_str(), 0640), 0);
  // The value must differ from the stored one, since a write that changes nothing leaves the file
  // alone and would prove nothing about its permissions.
  ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "2", (folder_ / "kept.ini").c_str()));
  // The umask belongs to the whole process, so it is restored before the assertion that may leave
  // the test. With 027, a file created with mode 0666 gets 0640.
  mode_t previous = umask(027);
  BOOL created = WritePrivateProfileStringA("A", "k", "1", (folder_ / "new.ini").c_str());
  umask(previous);
  ASSERT_TRUE(created);
  struct stat st {};
  ASSERT_EQ(stat((folder_ / "kept.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_EQ(stat((folder_ / "new.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
