// Reads tests/replies.txt, the table of literal replies (its format is
// described at its top), into cases of code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zelkora::test {

struct TableCase {
  std::size_t line_number;  // of the command line in the table
  std::u32string line;
  std::u32string reply;
};

namespace detail {

// Decodes the table's own UTF-8 (valid, as the table is written) and its
// escapes; bad is set on a malformed escape.
inline std::u32string unescape(std::string_view text, bool &bad) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == 't' || next == 'r' || next == 'n' || next == '\\') {
        out += next == 't' ? U'\t' : next == 'r' ? U'\r' : next == 'n' ? U'\n' : U'\\';
        i += 2;
        continue;
      }
      const std::size_t close = text.find('}', i);
      if (next == 'u' && i + 2 < text.size() && text[i + 2] == '{' && close != std::string_view::npos) {
        out += static_cast<char32_t>(std::stoul(std::string(text.substr(i + 3, close - i - 3)), nullptr, 16));
        i = close + 1;
        continue;
      }
      bad = true;
      return out;
    }
    const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? c : c & (0x7Fu >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    }
    out += code;
    i += length;
  }
  return out;
}

inline bool is_skipped(std::string_view line) {
  return line.empty() || line[0] == '#' || line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace detail

// The cases of the table's text; a malformed escape or a command line with
// no reply line after it is reported through error (with its line number).
inline std::vector<TableCase> read_reply_table(std::string_view table, std::string &error) {
  std::vector<TableCase> cases;
  std::size_t number = 0;
  bool have_line = false;
  TableCase current{};
  while (!table.empty()) {
    const std::size_t end = table.find('\n');
    std::string_view raw = table.substr(0, end);
    table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
    ++number;
    if (!raw.empty() && raw.back() == '\r') {
      raw.remove_suffix(1);  // a table saved with CRLF line ends
    }
    if (detail::is_skipped(raw)) {
      continue;
    }
    bool bad = false;
    std::u32string text = detail::unescape(raw, bad);
    if (bad) {
      error = "replies.txt:" + std::to_string(number) + ": a backslash that is none of \\t \\r \\n \\\\ \\u{HEX}";
      return {};
    }
    if (!have_line) {
      current = TableCase{number, std::move(text), {}};
    } else {
      current.reply = std::move(text);
      cases.push_back(current);
    }
    have_line = !have_line;
  }
  if (have_line) {
    error = "replies.txt:" + std::to_string(current.line_number) + ": a command line with no reply after it";
    return {};
  }
  return cases;
}

// UTF-8 and wide text of code points (UTF-16 pairs where wchar_t has 16 bits).
inline std::string to_utf8(const std::u32string &text) {
  std::string out;
  for (const char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

inline std::wstring to_wide(const std::u32string &text) {
  std::wstring out;
  for (const char32_t c : text) {
    if (sizeof(wchar_t) == 2 && c >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}

}  // namespace zelkora::test
