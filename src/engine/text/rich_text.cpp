/*
 * Turns markup into a list of styled spans in one left-to-right pass. Run gathers characters in
 * text_ and hands each bracketed body to Apply, which changes the open-style state or refuses the
 * tag so that it stays as text. Flush closes the gathered run under the style still in force, so
 * it has to come before a change of state. Bold and italic are counters, while colours, sizes and
 * links are separate stacks. StripRichText uses the same parse, so refused tags stay in its result
 * too.
 */
#include "engine/text/rich_text.h"

#include <algorithm>

#include "engine/text/text.h"

namespace engine {
namespace {

constexpr size_t kMaxTagLength = 128;  // from '<' to '>' inclusive


// The whole view must match, with no trimming: "<b >" is not a bold tag and stays as text.
bool NameIs(std::string_view name, std::string_view expected) { return EqualsIgnoreCase(name, expected); }

// A value as written after '=': quoted with " or ', or bare. Nullopt when a quote is unbalanced.
std::optional<std::string_view> Unquote(std::string_view v) {
  if (!v.empty() && (v.front() == '"' || v.front() == '\'')) {
    // The size test matters for a lone quote, whose front and back are the same character.
    if (v.size() < 2 || v.back() != v.front()) return std::nullopt;
    return v.substr(1, v.size() - 2);
  }
  // Refuses a bare value with a quote anywhere in it, such as red".
  if (v.find_first_of("\"'") != std::string_view::npos) return std::nullopt;
  return v;
}

// Both views point into the parsed source, so they are valid only while that text lives.
struct Attribute {
  std::string_view key, value;
};

// Splits `key=value key2="v a l"` into attributes; false when the text is not of that shape.
bool SplitAttributes(std::string_view s, std::vector<Attribute>& out) {
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    size_t eq = s.find('=', i);
    // A word without '=' or an empty key fails the whole list; out may already hold earlier pairs
    // by then.
    if (eq == std::string_view::npos || eq == i) return false;
    std::string_view key = s.substr(i, eq - i);
    if (key.find(' ') != std::string_view::npos) return false;
    size_t v = eq + 1;
    size_t end;
    if (v < s.size() && (s[v] == '"' || s[v] == '\'')) {
      size_t close = s.find(s[v], v + 1);
      if (close == std::string_view::npos) return false;
      end = close + 1;
    } else {
      // A bare value ends at the next space, so "name= x" gives name an empty value and then fails
      // on x.
      end = s.find(' ', v);
      if (end == std::string_view::npos) end = s.size();
    }
    auto value = Unquote(s.substr(v, end - v));
    if (!value) return false;
    out.push_back({key, *value});
    i = end;
  }
  return true;
}

std::optional<Color> ParseTagColor(std::string_view v) {
  auto u = Unquote(v);
  if (!u || u->empty()) return std::nullopt;
  return ParseHtmlColor(*u);
}

class Parser {
 public:
  explicit Parser(std::string_view src) : src_(src) {}

  RichText Run() {
    size_t i = 0;
    while (i < src_.size()) {
      char c = src_[i];
      if (c != '<') {
        size_t next = src_.find('<', i);
        if (next == std::string_view::npos) next = src_.size();
        text_.append(src_.substr(i, next - i));
        i = next;
        continue;
      }
      size_t close = src_.find('>', i + 1);
      // The length counts both brackets: '<' at 10 and '>' at 137 give 128, which still passes.
      // The first '>' ends the tag, even inside quotes.
      if (close != std::string_view::npos && close - i + 1 <= kMaxTagLength) {
        std::string_view body = src_.substr(i + 1, close - i - 1);
        if (NameIs(body, "noparse")) {
          // Everything up to </noparse> (or the end) is text, tags included.
          size_t from = close + 1;
          size_t end = FindNoparseEnd(from);
          // No Flush is needed, because the style is the same on both sides of the block.
          text_.append(src_.substr(from, (end == std::string_view::npos ? src_.size() : end) - from));
          i = end == std::string_view::npos ? src_.size() : end + std::string_view("</noparse>").size();
          continue;
        }
        if (Apply(body)) {
          i = close + 1;
          continue;
        }
      }
      // Only the '<' becomes text and scanning resumes right after it, so a real tag further on
      // still counts: in "<b<i>" the body "b<i" is refused, "<b" is kept and <i> then applies.
      text_ += '<';
      ++i;
    }
    Flush();
    return std::move(out_);
  }

 private:
  size_t FindNoparseEnd(size_t from) const {
    for (size_t k = src_.find('<', from); k != std::string_view::npos; k = src_.find('<', k + 1)) {
      std::string_view rest = src_.substr(k);
      if (rest.size() >= 10 && EqualsIgnoreCase(rest.substr(0, 10), "</noparse>")) return k;
    }
    return std::string_view::npos;
  }

  // The innermost value wins and sizes do not multiply: 50% inside 50% gives 0.5, not 0.25.
  RichTextStyle Style() const {
    RichTextStyle s;
    s.bold = bold_ > 0;
    s.italic = italic_ > 0;
    if (!colors_.empty()) s.color = colors_.back();
    if (!sizes_.empty()) {
      s.size = sizes_.back().value;
      s.sizeIsRelative = sizes_.back().relative;
    }
    if (!links_.empty()) s.link = links_.back();
    return s;
  }

  // Ends the current text run before the style changes.
  void Flush() {
    if (text_.empty()) return;
    RichTextStyle style = Style();
    // Joins runs split by tags with no net effect: "a<b></b>b" ends as one span "ab".
    if (!out_.spans.empty() && out_.spans.back().kind == RichTextSpan::Kind::Text && out_.spans.back().style == style) {
      out_.spans.back().text += text_;
    } else {
      RichTextSpan span;
      span.text = std::move(text_);
      span.style = std::move(style);
      out_.spans.push_back(std::move(span));
    }
    // After the move the string's content is unspecified, so it is cleared before the next run.
    text_.clear();
  }

  // Applies one tag body (between < and >); false leaves it as literal text.
  bool Apply(std::string_view body) {
    if (body.empty()) return false;
    if (body.front() == '/') {
      std::string_view name = body.substr(1);
      if (NameIs(name, "b")) return Pop(bold_);
      if (NameIs(name, "i")) return Pop(italic_);
      if (NameIs(name, "color")) return PopStack(colors_);
      if (NameIs(name, "size")) return PopStack(sizes_);
      if (NameIs(name, "link")) return PopStack(links_);
      if (NameIs(name, "noparse")) return true;  // stray: dropped
      return false;
    }
    if (NameIs(body, "b")) {
      Flush();
      ++bold_;
      return true;
    }
    if (NameIs(body, "i")) {
      Flush();
      ++italic_;
      return true;
    }
    size_t eq = body.find('=');
    size_t space = body.find(' ');
    // With neither '=' nor a space, both positions are npos and the name is the whole body.
    // Comparing eq with name.size() below then demands '=' directly after the name, so "<color>"
    // and "<color =red>" stay as text.
    std::string_view name = body.substr(0, std::min(eq, space));
    if (NameIs(name, "color") && eq == name.size()) {
      auto c = ParseTagColor(body.substr(eq + 1));
      if (!c) return false;
      // Flushing only after the value has been accepted keeps a refused tag from splitting the
      // run.
      Flush();
      colors_.push_back(*c);
      return true;
    }
    if (NameIs(name, "size") && eq == name.size()) {
      auto v = Unquote(body.substr(eq + 1));
      if (!v || v->empty()) return false;
      bool relative = v->back() == '%';
      auto n = ParseFloatStrict(relative ? v->substr(0, v->size() - 1) : *v);
      if (!n || *n < 0) return false;
      Flush();
      // Percentages are stored as factors: "50%" becomes 0.5 and relative, while "50" stays 50 and
      // absolute.
      sizes_.push_back({relative ? *n / 100.0f : *n, relative});
      return true;
    }
    if (NameIs(name, "link") && eq == name.size()) {
      auto v = Unquote(body.substr(eq + 1));
      if (!v || v->empty()) return false;
      Flush();
      links_.emplace_back(*v);
      return true;
    }
    if (NameIs(name, "sprite") && space == name.size()) return Sprite(body.substr(space + 1));
    return false;
  }

  // Builds the span aside and adds it only once the attributes are accepted, so a refusal leaves
  // the output untouched. A name is required, and an unknown key refuses the whole tag.
  bool Sprite(std::string_view attributes) {
    std::vector<Attribute> attrs;
    if (!SplitAttributes(attributes, attrs)) return false;
    RichTextSpan span;
    span.kind = RichTextSpan::Kind::Sprite;
    bool named = false;
    for (const Attribute& a : attrs) {
      if (NameIs(a.key, "name") && !a.value.empty()) {
        span.text = std::string(a.value);
        named = true;
      } else if (NameIs(a.key, "tint")) {
        if (a.value == "1") span.spriteTint = true;
        else if (a.value != "0") return false;
      } else if (NameIs(a.key, "color")) {
        auto c = ParseHtmlColor(a.value);
        if (!c) return false;
        span.spriteColor = *c;
      } else {
        return false;
      }
    }
    if (!named) return false;
    // Pending text must go out first, or the sprite would land ahead of characters that precede
    // it.
    Flush();
    span.style = Style();
    out_.spans.push_back(std::move(span));
    return true;
  }

  // Closing tags affect only their own kind, so overlapping tags work: after "<b><i></b>" italic
  // is still on.
  bool Pop(int& depth) {
    if (depth > 0) {
      Flush();
      --depth;
    }
    return true;  // a stray closing tag is consumed either way
  }
  template <class V>
  bool PopStack(V& stack) {
    if (!stack.empty()) {
      Flush();
      stack.pop_back();
    }
    return true;
  }

  struct Size {
    float value;
    bool relative;
  };

  // Not owned: the source must outlive the parser. The spans hold their own strings, so the result
  // does not depend on it.
  std::string_view src_;
  RichText out_;
  std::string text_;
  int bold_ = 0, italic_ = 0;
  std::vector<Color> colors_;
  std::vector<Size> sizes_;
  std::vector<std::string> links_;
};

}  // namespace

std::string RichText::PlainText() const {
  std::string out;
  for (const RichTextSpan& s : spans)
    if (s.kind == RichTextSpan::Kind::Text) out += s.text;
  return out;
}

RichText ParseRichText(std::string_view source) { return Parser(source).Run(); }

std::string StripRichText(std::string_view source) { return ParseRichText(source).PlainText(); }

}  // namespace engine
