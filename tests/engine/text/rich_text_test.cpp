/*
 * Parses rich text markup and compares the resulting spans with short picture strings. Describe
 * turns the spans of a parse into one line, which lets a table of sources cover styles, sprites,
 * stray tags and malformed tags. The other tests look at spans directly, for the limit on tag
 * length and for text that went through EscapeRichText before parsing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/text.h"

using namespace engine;

namespace {

// A compact picture of the parse: each span as "text[flags]" where flags list b, i, the colour as
// hex, the size and the link; sprites as "{name}".
std::string Describe(const RichText& rt) {
  std::string out;
  for (const RichTextSpan& s : rt.spans) {
    // The bar goes in front of every later span, as out is empty only until something has been
    // written.
    if (!out.empty()) out += '|';
    if (s.kind == RichTextSpan::Kind::Sprite) {
      out += '{';
      out += s.text;
      if (s.spriteTint) out += " tint";
      if (s.spriteColor) out += Format(" #{0}", ToHtmlStringRGBA(*s.spriteColor));
      out += '}';
    } else {
      out += s.text;
    }
    // Flags are gathered apart so that a span with the default style gets no brackets. Sprites
    // carry a style too, as in "{silver}[s1.1x]".
    std::string flags;
    // The flags have a fixed order, so the expected text does not depend on how the tags were
    // nested.
    if (s.style.bold) flags += "b";
    if (s.style.italic) flags += "i";
    if (s.style.color) flags += Format("#{0}", ToHtmlStringRGBA(*s.style.color));
    // The default is a relative size of 1. "110%" shows as s1.1x and "20" as s20pt; an absolute
    // size of 1 would still be shown.
    if (s.style.size != 1.0f || !s.style.sizeIsRelative)
      flags += Format("s{0}{1}", s.style.size, s.style.sizeIsRelative ? "x" : "pt");
    if (!s.style.link.empty()) flags += Format("@{0}", s.style.link);
    if (!flags.empty()) out += Format("[{0}]", flags);
  }
  return out;
}

TEST(RichTextTest, Tags) {
  // A closing tag brings back the enclosing value, not the default: after the blue part, the text
  // is red again. Six-digit colours get full alpha, FF.
  struct Row {
    const char* source;
    const char* parsed;
  } rows[] = {
      {"plain", "plain"},
      {"a<b>bold</b>c", "a|bold[b]|c"},
      {"<B><I>x</i></b>", "x[bi]"},
      {"<color=#FF0000>r</color>", "r[#FF0000FF]"},
      {"<color=#00ff0080>g</color>", "g[#00FF0080]"},
      {"<color=\"red\">r<color=blue>b</color>r</color>", "r[#FF0000FF]|b[#0000FFFF]|r[#FF0000FF]"},
      {"<size=110%>big</size><size=20>pts</size>", "big[s1.1x]|pts[s20pt]"},
      {"<link=MaxHealth>hp</link> rest", "hp[@MaxHealth]| rest"},
      {"<link=\"Crit Chance\">c</link>", "c[@Crit Chance]"},
      {"<sprite name=gold> 5", "{gold}| 5"},
      {"<size=110%><sprite name=\"silver\"></size> {0:N0}", "{silver}[s1.1x]| {0:N0}"},
      {"<sprite name=skull tint=1><sprite name=chest color=#24ff36>", "{skull tint}|{chest #24FF36FF}"},
      // Unclosed tags run to the end; stray closing tags disappear.
      {"<b>to the end", "to the end[b]"},
      {"a</b>b</color></link></noparse>c", "abc"},
      // Unknown and malformed tags are literal text.
      {"<u>x</u>", "<u>x</u>"},
      {"<color=#12345>x", "<color=#12345>x"},
      {"<color=>x", "<color=>x"},
      {"<size=big>x", "<size=big>x"},
      {"<size=-5>x", "<size=-5>x"},
      {"<sprite>x", "<sprite>x"},
      {"<sprite name=a glow=1>", "<sprite name=a glow=1>"},
      {"<link=\"open>x", "<link=\"open>x"},
      {"</b x>y", "</b x>y"},
      {"a < b > c", "a < b > c"},
      {"1 < 2", "1 < 2"},
      {"<<b>x", "<|x[b]"},
      // noparse keeps tags as text, to its end or to the end of the text.
      {"<noparse><b>raw</b></noparse><b>x</b>", "<b>raw</b>|x[b]"},
      {"<b><noparse></b>", "</b>[b]"},
      {"<NOPARSE>open <i>", "open <i>"},
  };
  for (const Row& r : rows) EXPECT_EQ(Describe(ParseRichText(r.source)), r.parsed) << r.source;
}

TEST(RichTextTest, LongTagsAreLiteral) {
  std::string id(120, 'x');
  std::string ok = "<link=" + id + ">a</link>";  // 127 characters: still a tag
  // The opening tag is 6 + 120 + 1 = 127 characters. Together with the 129 of the next case this
  // brackets the limit; 128 itself is not tried.
  EXPECT_EQ(ParseRichText(ok).spans.at(0).style.link, id);
  std::string tooLong = "<link=" + id + "xx>a";  // 129 characters
  // Getting the source back unchanged shows that no part of it was taken as a tag.
  EXPECT_EQ(StripRichText(tooLong), tooLong);
}

TEST(RichTextTest, EscapedTextSurvivesParsingLiterally) {
  // Each sample tries another way out of the escaping: plain tags, closing the noparse early,
  // opening one that would swallow the outer tag, bare brackets, and a sprite.
  const char* hostile[] = {"<b>name</b>", "</noparse><color=red>x", "<noparse>", "<<>>", "a<sprite name=x>b"};
  for (const char* h : hostile) {
    // The outer bold tag is a probe: if the sample closed it or broke out, some span would lose
    // its bold style.
    RichText rt = ParseRichText("<b>" + EscapeRichText(h) + "</b>");
    // The noparse wrappers must vanish in parsing and leave exactly the original characters.
    EXPECT_EQ(rt.PlainText(), h);
    for (const auto& span : rt.spans) {
      EXPECT_EQ(span.kind, RichTextSpan::Kind::Text) << h;
      EXPECT_TRUE(span.style.bold) << h;
      EXPECT_FALSE(span.style.color) << h;
    }
  }
}

}  // namespace
