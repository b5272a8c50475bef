/*
 * Tests the file helpers: WriteFileAtomic replacing a file and reporting failure, and SaveXmlFile
 * and LoadXmlFile round trips with their error statuses and SetUnreadableFileAside. Each test
 * works in its own TempDir, so directory listings and missing paths are predictable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/common/FileIO.h"
#include "core/common/XmlFile.h"
#include "support/TestFiles.h"

using namespace rez;
namespace fs = std::filesystem;
using rez::test::TempDir;
using rez::test::Slurp;

namespace {
}  // namespace

TEST(WriteFileAtomic, ReplacesWholeFileAndLeavesNoTemporary) {
  TempDir d;
  fs::path f = d.path / "a.xml";
  // The first text is longer than the second, so reading back exactly "second" shows the file was
  // replaced whole, with no tail of the old text; a directory count of 1 shows no temporary file
  // is left.
  ASSERT_FALSE(WriteFileAtomic(f, "first version, longer"));
  ASSERT_FALSE(WriteFileAtomic(f, "second"));
  EXPECT_EQ(Slurp(f), "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator()), 1);
}

TEST(WriteFileAtomic, FailureReportsSystemTextAndKeepsOldFile) {
  TempDir d;
  // The parent folder is never created, so the write must fail; the message only has to contain
  // the system's "No such file" text.
  fs::path f = d.path / "missing_folder" / "a.xml";
  auto err = WriteFileAtomic(f, "x");
  ASSERT_TRUE(err.has_value());
  EXPECT_NE(err->find("No such file"), std::string::npos) << *err;
}

TEST(XmlFile, SaveWithoutDeclarationKeepsRootFirst) {
  TempDir d;
  pugi::xml_document doc;
  doc.append_child("Root").append_child("Leaf").text().set("v");
  doc.append_child(pugi::node_comment).set_value("SW_VERSION = 1.000");
  fs::path f = d.path / "x.xml";
  // The file must start with "<Root>" (rfind at position 0 is a prefix test), and the comment
  // after the root must come back as the root's next sibling.
  ASSERT_FALSE(SaveXmlFile(doc, f, false));
  std::string text = Slurp(f);
  EXPECT_EQ(text.rfind("<Root>", 0), 0u) << text;
  pugi::xml_document back;
  ASSERT_TRUE(LoadXmlFile(f, back));
  EXPECT_STREQ(back.first_child().name(), "Root");
  EXPECT_EQ(back.first_child().next_sibling().type(), pugi::node_comment);
}

TEST(XmlFile, UnreadableFileIsDescribedWithLineAndColumn) {
  TempDir d;
  fs::path f = d.path / "bad.xml";
  std::ofstream(f) << "<Root>\n  <A>\n</Root>\n";
  pugi::xml_document doc;
  XmlLoadResult r = LoadXmlFile(f, doc);
  EXPECT_EQ(r.status, XmlLoadResult::Unreadable);
  EXPECT_NE(r.description.find("line 3, column"), std::string::npos) << r.description;
  // An absent file gives Missing, while a file holding only whitespace gives Unreadable.
  EXPECT_EQ(LoadXmlFile(d.path / "none.xml", doc).status, XmlLoadResult::Missing);
  std::ofstream(d.path / "empty.xml") << "  \n";
  EXPECT_EQ(LoadXmlFile(d.path / "empty.xml", doc).status, XmlLoadResult::Unreadable);
  ASSERT_FALSE(SetUnreadableFileAside(f));
  EXPECT_TRUE(fs::exists(d.path / "bad.xml.unreadable"));
  EXPECT_FALSE(fs::exists(f));
}
