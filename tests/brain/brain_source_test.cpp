// Brain headers: lines, declarations, the header signature, the parameter
// block and parameter descriptions.
#include <gtest/gtest.h>

#include "brain/brain_messages.h"
#include "brain/brain_source.h"

namespace vexor {
namespace {

// Only CR LF splits: a lone LF stays inside "b\nc", and two CR LF in a row give an empty line.
TEST(BrainSourceTest, LinesEndOnlyAtCrLf) {
  std::vector<std::string_view> lines = split_brain_lines("a\r\nb\nc\r\n\r\nd");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "b\nc");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "d");
}

// Keywords and names are case-insensitive, with names stored in lower case. Leading tabs and
// remarks after ';' are dropped. Lines such as "user int", "userabc", "variable=2" and plain
// assignments give no declaration.
TEST(BrainSourceTest, DeclarationsAreReadInFileOrder) {
  std::vector<Declaration> d = scan_declarations(
      "x=1\r\n\tVAR Speed = 5 ; fast\r\nUSERMET Height=1.5\r\nuser int n\r\nuserabc q=1\r\nvariable=2\r\nuserspi Turn");
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].kind, 0);
  EXPECT_EQ(d[0].name, "speed");
  EXPECT_EQ(d[0].value, "5");
  EXPECT_EQ(d[1].kind, 3);
  EXPECT_EQ(d[1].name, "height");
  EXPECT_EQ(d[1].value, "1.5");
  EXPECT_EQ(d[2].kind, 6);
  EXPECT_EQ(d[2].name, "turn");
  EXPECT_EQ(d[2].value, "");
}

TEST(BrainSourceTest, HeaderSignatureFollowsDeclarationLinesOnly) {
  // "var a": 97 + (32 << 1) + (114 << 2) + (97 << 3) + (118 << 4).
  EXPECT_EQ(header_signature("var a").signature, 3281u);
  // With one user line. The signature below ignores keyword case, remarks and non-declaration
  // lines, but changes when a declaration is added or two are swapped, and it is 0 when there is
  // none.
  const std::string base = "var a\r\nuserint n = 3 ; count\r\nx=1";
  HeaderSignature s = header_signature(base);
  EXPECT_EQ(s.user_lines, 1);
  EXPECT_EQ(header_signature("VAR A\r\nuserint n = 3 ; other remark\r\nx=2\r\ny=3").signature, s.signature);
  EXPECT_NE(header_signature(base + "\r\nvar b").signature, s.signature);
  EXPECT_NE(header_signature("userint n = 3\r\nvar a").signature, s.signature) << "order counts";
  EXPECT_EQ(header_signature("x=1").signature, 0u);
}

TEST(BrainSourceTest, ParameterBlockListsKindsDefaultsAndPositions) {
  // Only declarations contribute to the block; the assignment line between them and the remark
  // after ';' add nothing.
  EXPECT_EQ(parameter_block("var speed = 5\r\nx=1\r\nusermet height = 1.5 ; tall\r\nuserele target"),
            "3/7/5/1020/3/1.5/1016/1//1012");
  std::string many;
  // 130 declared variables: the block still begins with 128, and its last entry ends in position
  // 512.
  for (int i = 0; i < 130; ++i) many += "var v" + std::to_string(i) + "\r\n";
  std::string block = parameter_block(many);
  EXPECT_TRUE(block.starts_with("128/7//1020/")) << block.substr(0, 20);
  EXPECT_TRUE(block.ends_with("/7//512"));
}

TEST(BrainSourceTest, DescriptionsComeFromTheFollowingComments) {
  const char* text =
      "userint lives = 3 ; own remark\r\n"
      "; How many lives\r\n"
      "   ;  the player has  \r\n"
      "x=1 ;\r\n"
      "; not part of it\r\n"
      "var hidden\r\n"
      "usermet height = 2\r\n"
      "; Height above ground";
  // The comment lines right after a user declaration are trimmed and joined with single spaces,
  // and the first non-comment line ends them. The declaration's own remark is not part of it. var
  // hidden does not count as a parameter, so usermet height is index 1, and index 2 has no
  // parameter, giving "".
  EXPECT_EQ(parameter_description(text, 0), "How many lives the player has");
  EXPECT_EQ(parameter_description(text, 1), "Height above ground");
  EXPECT_EQ(parameter_description(text, 2), "");
}

TEST(BrainSourceTest, HeaderCheckResetsOnlyWhenTheHeaderChanged) {
  const std::string brain = "userint n = 3\r\nx=1";
  uint32_t stored = header_signature(brain).signature;
  // Adding a non-declaration line keeps the stored signature, so nothing resets.
  HeaderCheck same = check_header(brain + "\r\ny=2", stored);
  EXPECT_FALSE(same.changed);
  HeaderCheck added = check_header(brain + "\r\nvar extra = 4", stored);
  EXPECT_TRUE(added.changed);
  EXPECT_TRUE(added.show_box);
  EXPECT_EQ(added.parameter_block, "2/2/3/1020/7/4/1016");
  // Var lines alone still count as a change, but without user parameters no box is shown.
  HeaderCheck vars_only = check_header("var a", 0);
  EXPECT_TRUE(vars_only.changed);
  EXPECT_FALSE(vars_only.show_box) << "no box without user parameters";
  // Pins the exact message text, with the element name placed between '|' separators.
  EXPECT_EQ(brain_text::header_reset_box("Car"),
            "A brain's header modification has occurred, so the|Car|element configuration (if any) was reset.|"
            "To cofigure again the element, enter the Info panel for it");
}

}  // namespace
}  // namespace vexor
