/*
 * Carries an SQL text over to PostgreSQL's dialect in one pass over its tokens. TranslateSql cuts
 * the text into tokens and a Translator writes them out again, blanks and comments included, so
 * that what needs no change keeps its layout. Names are quoted in the spelling the Catalog knows
 * them by, while LIKE conditions and ORDER BY lists are rewritten by methods that take a range of
 * tokens, call Emit for the pieces inside it and return the last token they consumed. The
 * catalogue therefore has to be filled before a text is translated, since it decides spelling,
 * sort order and the use of the character index.
 */
#include "platform/ado/pg/sql_translation.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

namespace ado::pg {
namespace {

// Add and Find both fold names with this, which makes the catalogue's lookup blind to case. The
// cast to unsigned char is needed: tolower is undefined for the negative values a plain char can
// have in UTF-8 text.
std::string Lower(std::string_view s) {
  std::string l(s);
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l;
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Words that stay as written: the keywords and type names of the SQL texts we carry over.
bool IsKeyword(std::string_view word) {
  // A word listed here is written unquoted even when the catalogue has a name like it, because
  // Emit asks this before it asks the catalogue. Adding a word thus takes the catalogue spelling
  // away from a column of that name, unless the text writes it in quotes.
  static constexpr std::string_view kKeywords[] = {
      "ADD",       "ALL",       "ALTER",     "AND",       "ANY",         "AS",         "ASC",
      "BEGIN",     "BETWEEN",   "BIGINT",    "BLOB",      "BOOLEAN",     "BY",         "CASE",
      "CAST",      "CHAR",      "CHARACTER", "CHECK",     "COLLATE",     "COLUMN",     "COMMIT",
      "CONSTRAINT", "CREATE",   "CROSS",     "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
      "DATE",      "DECIMAL",   "DEFAULT",   "DELETE",    "DESC",        "DISTINCT",   "DOUBLE",
      "DROP",      "ELSE",      "END",       "ESCAPE",    "EXCEPT",      "EXISTS",     "FALSE",
      "FETCH",     "FIRST",     "FLOAT",     "FOR",       "FOREIGN",     "FROM",       "FULL",
      "GLOB",      "GROUP",     "HAVING",    "IF",        "ILIKE",       "IN",         "INDEX",
      "INNER",     "INSERT",    "INT",       "INTEGER",   "INTERSECT",   "INTO",       "IS",
      "ISNULL",    "JOIN",      "KEY",       "LAST",      "LEFT",        "LIKE",       "LIMIT",
      "NATURAL",   "NEXT",      "NOT",       "NOTNULL",   "NULL",        "NULLS",      "NUMERIC",
      "OFFSET",    "ON",        "ONLY",      "OR",        "ORDER",       "OUTER",      "PRECISION",
      "PRIMARY",   "REAL",      "RECURSIVE", "REFERENCES", "RETURNING",  "RIGHT",      "ROLLBACK",
      "ROW",       "ROWS",      "SELECT",    "SET",       "SMALLINT",    "SOME",       "TABLE",
      "TEXT",      "THEN",      "TIME",      "TIMESTAMP", "TRANSACTION", "TRUE",       "UNION",
      "UNIQUE",    "UPDATE",    "USING",     "VALUES",    "VARCHAR",     "VARYING",    "VIEW",
      "WHEN",      "WHERE",     "WITH",
  };
  const std::string upper = Upper(word);
  return std::find(std::begin(kKeywords), std::end(kKeywords), upper) != std::end(kKeywords);
}

// Name is an identifier written in quotes and Word a bare one. The difference matters: a Word may
// turn out to be a keyword or a function, a Name is not tested for either.
enum class Kind { Space, Comment, String, Name, Word, Number, Punct };

struct Token {
  Kind kind;
  // A view into the caller's text, quotes included; the text must outlive the token.
  std::string_view source;
  std::string name;  // Name: the identifier without its quotes
};

// Bytes from 0x80 on count as letters, so a name in UTF-8 stays one word instead of falling apart
// into single bytes.
bool WordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool WordPart(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// A quoted piece from `open` to `close`, the closing character written twice standing for one.
// Unterminated: the rest of the text.
size_t QuotedEnd(std::string_view s, size_t start, char close, std::string* content) {
  size_t i = start + 1;
  while (i < s.size()) {
    if (s[i] == close) {
      // A doubled "]" is not read as an escape: a name in brackets ends at the first "]". For the
      // other quotes 'it''s' gives the content it's.
      if (close != ']' && i + 1 < s.size() && s[i + 1] == close) {
        if (content) *content += close;
        i += 2;
        continue;
      }
      return i + 1;
    }
    if (content) *content += s[i];
    ++i;
  }
  return s.size();
}

// The tokens cover the text without gaps: joined, their sources give it back byte for byte. Each
// branch moves i on by at least one, which is what ends the loop.
std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < s.size()) {
    const size_t start = i;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    Token t{Kind::Punct, {}, {}};
    if (std::isspace(c)) {
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      t.kind = Kind::Space;
    } else if (s.substr(i, 2) == "--") {
      // The line break is left to the next token, so the comment still ends where it did when both
      // are written out.
      const size_t end = s.find('\n', i);
      i = end == std::string_view::npos ? s.size() : end;
      t.kind = Kind::Comment;
    } else if (s.substr(i, 2) == "/*") {
      const size_t end = s.find("*/", i + 2);
      i = end == std::string_view::npos ? s.size() : end + 2;
      t.kind = Kind::Comment;
    } else if (c == '\'') {
      i = QuotedEnd(s, i, '\'', nullptr);
      t.kind = Kind::String;
    } else if (c == '"' || c == '`' || c == '[') {
      i = QuotedEnd(s, i, c == '[' ? ']' : static_cast<char>(c), &t.name);
      t.kind = Kind::Name;
    } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      // A sign belongs to the number only right after an "e": 1e-5 is one token, 1-5 is three.
      // Looking at s[i - 1] is in range, as a number starts with a digit or a point and so a sign
      // is not its first character.
      while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.' ||
                              ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))))
        ++i;
      t.kind = Kind::Number;
    } else if (WordStart(c)) {
      while (i < s.size() && WordPart(static_cast<unsigned char>(s[i]))) ++i;
      t.kind = Kind::Word;
    } else {
      // "==" has to be one token for Emit to replace it. An operator missing here, such as "->",
      // is cut in two but written out side by side, hence unchanged.
      i += (s.substr(i, 2) == "==" || s.substr(i, 2) == "<>" || s.substr(i, 2) == "!=" ||
            s.substr(i, 2) == "<=" || s.substr(i, 2) == ">=" || s.substr(i, 2) == "||")
               ? 2
               : 1;
    }
    t.source = s.substr(start, i - start);
    tokens.push_back(std::move(t));
  }
  return tokens;
}

std::string QuoteName(std::string_view name) {
  std::string q = "\"";
  for (char c : name) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

class Translator {
 public:
  // Keeps views into `sql` and a reference to `catalog`, so both must live until Run has returned.
  Translator(std::string_view sql, const Catalog& catalog) : m_tokens(Tokenize(sql)), m_catalog(catalog) {}

  std::string Run() {
    Emit(0, m_tokens.size());
    // Moves the output away: a Translator serves one Run.
    return std::move(m_out);
  }

 private:
  bool IsWord(size_t i, std::string_view upper) const {
    return i < m_tokens.size() && m_tokens[i].kind == Kind::Word && Upper(m_tokens[i].source) == upper;
  }
  bool IsPunct(size_t i, std::string_view p) const {
    return i < m_tokens.size() && m_tokens[i].kind == Kind::Punct && m_tokens[i].source == p;
  }
  // The next token that is no blank or comment, from `i` on (`end` when there is none).
  size_t Significant(size_t i, size_t end) const {
    while (i < end && (m_tokens[i].kind == Kind::Space || m_tokens[i].kind == Kind::Comment)) ++i;
    return i;
  }
  // Where a clause or operand that starts at `i` ends: at `stops` or a ",", ")" or ";" outside
  // the parentheses it opens itself, or at `end`.
  size_t OperandEnd(size_t i, size_t end, std::span<const std::string_view> stops, bool comma) const {
    // Counts the parentheses opened since the start. A ")" at depth 0 belongs to an enclosing one
    // and ends the operand. In "f(a, b), c" with `comma` set, the comma inside is passed over at
    // depth 1 and the index of the second is returned. The token stopped at is not part of the
    // operand.
    int depth = 0;
    for (; i < end; ++i) {
      const Token& t = m_tokens[i];
      if (t.kind == Kind::Punct) {
        if (t.source == "(") ++depth;
        if (t.source == ")" && depth-- == 0) return i;
        if (depth == 0 && (t.source == ";" || (comma && t.source == ","))) return i;
      } else if (t.kind == Kind::Word && depth == 0) {
        const std::string upper = Upper(t.source);
        for (std::string_view stop : stops)
          if (upper == stop) return i;
      }
    }
    return end;
  }
  // Callers append text right after the trimmed range. Were a "--" comment left at its end, it
  // could swallow the ")" they add.
  size_t TrimEnd(size_t begin, size_t end) const {
    while (end > begin && (m_tokens[end - 1].kind == Kind::Space || m_tokens[end - 1].kind == Kind::Comment)) --end;
    return end;
  }

  // PostgreSQL compares quoted names with their case, so the catalogue's spelling must replace the
  // written one. A name it does not know, an alias for instance, keeps its own case and is then
  // found only where it is spelled alike.
  void EmitName(std::string_view written) {
    const Catalog::Name* known = m_catalog.Find(written);
    m_out += QuoteName(known ? std::string_view(known->spelling) : written);
  }

  void Emit(size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const Token& t = m_tokens[i];
      switch (t.kind) {
        case Kind::Name:
          if (size_t last = 0; EmitCharacterSearch(i, end, last)) {
            // The token returned is the last one consumed; the loop's own step goes on to the
            // next.
            i = last;
          } else {
            EmitName(t.name);
          }
          break;
        case Kind::Word:
          if (size_t last = 0; EmitCharacterSearch(i, end, last)) {
            i = last;
          } else if (IsWord(i, "LIKE")) {
            // Tested before the keywords, as LIKE is among them and would be copied unchanged.
            i = EmitLike(i, end);
          } else if (IsWord(i, "ORDER") && IsWord(Significant(i + 1, end), "BY")) {
            i = EmitOrderBy(i, end);
          } else if (IsKeyword(t.source)) {
            m_out += t.source;
          } else if (!m_catalog.Find(t.source) && IsPunct(Significant(i + 1, end), "(")) {
            // Left unquoted so that the server folds its case: COUNT( finds count, "COUNT"( would
            // not. A name in the catalogue is quoted even before a "(", as the table in INSERT
            // INTO t(a) needs.
            m_out += t.source;  // a function
          } else {
            EmitName(t.source);
          }
          break;
        case Kind::Punct:
          m_out += t.source == "==" ? std::string_view("=") : t.source;
          break;
        default:
          m_out += t.source;
          break;
      }
    }
  }

  // Where the pattern of "LIKE <pattern>" at `like` begins and ends (one past its last token).
  std::pair<size_t, size_t> LikePattern(size_t like, size_t end) const {
    static constexpr std::string_view kStops[] = {
        "AND", "OR", "ESCAPE", "ORDER", "GROUP", "HAVING", "LIMIT", "OFFSET", "UNION",
        "INTERSECT", "EXCEPT", "THEN", "WHEN", "ELSE", "END", "IS", "COLLATE"};
    const size_t begin = Significant(like + 1, end);
    // The blanks after the pattern stay outside the range, and Emit copies them after the
    // rewritten LIKE.
    return {begin, TrimEnd(begin, OperandEnd(begin, end, kStops, true))};
  }

  // "LIKE <pattern>" at `like`; returns the index of the last token it consumed.
  size_t EmitLike(size_t like, size_t end) {
    const auto [begin, last] = LikePattern(like, end);
    // Without ASCII letters in a literal pattern, folding the text's letters changes no match, and
    // LIKE spares the server the folding.
    const bool noLetters = last == begin + 1 && m_tokens[begin].kind == Kind::String &&
                           std::none_of(m_tokens[begin].source.begin(), m_tokens[begin].source.end(),
                                        [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
    m_out += noLetters ? "LIKE (" : "ILIKE (";
    // The parentheses make COLLATE apply to the whole pattern; in '%' || x it would otherwise bind
    // to x alone.
    Emit(begin, last);
    // Under "C" ILIKE folds ASCII letters only.
    m_out += ") COLLATE \"C\"";
    // Without an ESCAPE clause PostgreSQL takes a backslash in the pattern as an escape; the empty
    // one makes it an ordinary character. A clause the text has itself is left to Emit.
    if (!IsWord(Significant(last, end), "ESCAPE")) m_out += " ESCAPE ''";
    return last - 1;
  }

  // "<column> LIKE '<literal>'" at `first`, the column one of code page 936 texts, as a condition
  // of its own: emitted with a condition the book's index of the texts' characters serves, which
  // keeps every row the LIKE keeps (each of the pattern's characters but the wildcards is in the
  // text, ASCII letters folded as ILIKE folds them). `last` is then the last token consumed.
  bool EmitCharacterSearch(size_t first, size_t end, size_t& last) {
    // Nothing is written before the last of the tests below has passed, so that after a false the
    // caller can emit the same token the plain way.
    if (!m_catalog.searchChars || !StartsOperand(first)) return false;
    size_t columnEnd = first + 1;
    if (IsPunct(columnEnd, ".") && columnEnd + 1 < end &&
        (m_tokens[columnEnd + 1].kind == Kind::Name || m_tokens[columnEnd + 1].kind == Kind::Word))
      columnEnd += 2;
    const size_t like = Significant(columnEnd, end);
    // LIKE must follow the column directly, so NOT LIKE is refused here and goes the plain way.
    if (!IsWord(like, "LIKE") || !IsGbkColumn(first, columnEnd)) return false;
    const auto [begin, patternEnd] = LikePattern(like, end);
    // Only a single literal will do, since its characters must be known now. With an ESCAPE clause
    // a "%" or "_" could be a character to find, which PatternCharacters would drop.
    if (patternEnd != begin + 1 || m_tokens[begin].kind != Kind::String ||
        IsWord(Significant(patternEnd, end), "ESCAPE"))
      return false;
    const std::vector<std::string> characters = PatternCharacters(m_tokens[begin].source);
    // A pattern of wildcards only, such as '%', gives the index nothing to look for.
    if (characters.empty()) return false;
    // For a column Name and the pattern '%Ab%' this writes (search_chars("Name") @>
    // ARRAY['a','b']::text[] AND "Name" ILIKE ('%Ab%') COLLATE "C" ESCAPE ''). The outer
    // parentheses keep both conditions one operand beneath a NOT or beside an OR.
    m_out += "(search_chars(";
    Emit(first, columnEnd);
    m_out += ") @> ARRAY[";
    for (size_t c = 0; c < characters.size(); ++c) {
      if (c) m_out += ",";
      m_out += "'" + (characters[c] == "'" ? std::string("''") : characters[c]) + "'";
    }
    m_out += "]::text[] AND ";
    // Emit comes back to this method for the column, but its range ends before the pattern, so the
    // tests fail there and the recursion stops.
    Emit(first, like);
    EmitLike(like, end);
    m_out += ")";
    last = patternEnd - 1;
    return true;
  }

  // True when nothing before `i` binds to it more tightly than LIKE would: it starts an operand.
  bool StartsOperand(size_t i) const {
    size_t before = i;
    while (before > 0 && (m_tokens[before - 1].kind == Kind::Space || m_tokens[before - 1].kind == Kind::Comment))
      --before;
    if (before == 0) return true;
    static constexpr std::string_view kWords[] = {"WHERE", "AND", "OR", "NOT", "ON", "WHEN", "THEN", "ELSE", "HAVING"};
    const Token& t = m_tokens[before - 1];
    if (t.kind == Kind::Punct) return t.source == "(" || t.source == ",";
    return t.kind == Kind::Word && std::find(std::begin(kWords), std::end(kWords), Upper(t.source)) != std::end(kWords);
  }

  // The characters of a quoted LIKE pattern but its wildcards, once each, ASCII letters in lower
  // case.
  static std::vector<std::string> PatternCharacters(std::string_view quoted) {
    std::string text;
    QuotedEnd(quoted, 0, '\'', &text);
    std::vector<std::string> characters;
    for (size_t i = 0; i < text.size();) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are taken along with its first
      // byte.
      size_t next = i + 1;
      while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
      std::string character = text.substr(i, next - i);
      if (character.size() == 1 && character[0] >= 'A' && character[0] <= 'Z') character[0] += 'a' - 'A';
      // '%Ab_A%' gives a and b: the wildcards are left out, and the second A, once folded, is
      // there already.
      if (character != "%" && character != "_" &&
          std::find(characters.begin(), characters.end(), character) == characters.end())
        characters.push_back(std::move(character));
      i = next;
    }
    return characters;
  }

  // "ORDER BY <items>" at `order`; returns the index of the last token it consumed.
  size_t EmitOrderBy(size_t order, size_t end) {
    static constexpr std::string_view kStops[] = {"LIMIT", "OFFSET", "UNION", "INTERSECT",
                                                                       "EXCEPT", "FETCH", "FOR"};
    const size_t by = Significant(order + 1, end);
    for (size_t i = order; i <= by; ++i) m_out += m_tokens[i].source;
    // Commas do not end the list here, they part its items in the loop below. In a subquery the
    // list ends at the closing parenthesis.
    const size_t stop = OperandEnd(by + 1, end, kStops, false);
    size_t item = by + 1;
    while (true) {
      const size_t itemEnd = OperandEnd(item, stop, {}, true);
      EmitOrderItem(item, itemEnd);
      if (itemEnd >= stop || !IsPunct(itemEnd, ",")) break;
      m_out += ",";
      item = itemEnd + 1;
    }
    return stop - 1;
  }

  // Finds where the sort expression ends and its trailing words begin, so that the conversion for
  // code page 936 order encloses the expression alone.
  void EmitOrderItem(size_t begin, size_t end) {
    const size_t first = Significant(begin, end);
    for (size_t i = begin; i < first; ++i) m_out += m_tokens[i].source;
    size_t last = TrimEnd(first, end);
    // Trailing "ASC"/"DESC" and "NULLS FIRST|LAST" of the item.
    bool descending = false, nulls = false;
    size_t expressionEnd = last;
    int depth = 0;
    for (size_t i = first; i < last; ++i) {
      if (IsPunct(i, "(")) ++depth;
      if (IsPunct(i, ")")) --depth;
      // Words in parentheses belong to a nested expression: a DESC inside a subquery says nothing
      // about this item's direction.
      if (m_tokens[i].kind != Kind::Word || depth != 0) continue;
      if (IsWord(i, "NULLS")) {
        nulls = true;
        // The leftmost trailing word marks the end of the expression: in "Name DESC NULLS LAST"
        // that is DESC, and the later NULLS must not move it.
        expressionEnd = std::min(expressionEnd, i);
      } else if (IsWord(i, "ASC") || IsWord(i, "DESC") || IsWord(i, "COLLATE")) {
        descending = descending || IsWord(i, "DESC");
        expressionEnd = std::min(expressionEnd, i);
      }
    }
    expressionEnd = TrimEnd(first, expressionEnd);
    const bool gbk = IsGbkColumn(first, expressionEnd);
    // Both forms sort by a key computed from the text instead of by the column's collation;
    // convert_to yields bytes, which compare one by one.
    if (gbk) m_out += m_catalog.gbkKey ? "gbk_key(" : "convert_to(";
    Emit(first, expressionEnd);
    if (gbk && !m_catalog.gbkKey) m_out += ", 'GB18030'";
    if (gbk) m_out += ")";
    Emit(expressionEnd, last);
    // Keeps NULL below the other values, where PostgreSQL by default puts it above them. "Name
    // DESC" becomes ... DESC NULLS LAST, a bare "Name" gets NULLS FIRST, and an item that states
    // its own placement is left alone.
    if (!nulls) m_out += descending ? " NULLS LAST" : " NULLS FIRST";
    for (size_t i = last; i < end; ++i) m_out += m_tokens[i].source;
  }

  // True when the tokens are one column name, maybe with its table before a ".", of a column in
  // code page 936 order.
  bool IsGbkColumn(size_t begin, size_t end) const {
    std::vector<size_t> parts;
    for (size_t i = begin; i < end; ++i)
      if (m_tokens[i].kind != Kind::Space) parts.push_back(i);
    // Also turns away an empty range, which parts.back() below relies on. A comment counts as a
    // part, so a column with one in between is not recognised.
    if (parts.size() != 1 && !(parts.size() == 3 && IsPunct(parts[1], "."))) return false;
    const Token& column = m_tokens[parts.back()];
    if (column.kind == Kind::Word && IsKeyword(column.source)) return false;
    if (column.kind != Kind::Word && column.kind != Kind::Name) return false;
    // Looked up by the column's name alone: a table written before the "." has no say in the
    // order.
    const Catalog::Name* known = m_catalog.Find(column.kind == Kind::Name ? column.name : std::string(column.source));
    return known && known->gbkOrder;
  }

  std::vector<Token> m_tokens;
  const Catalog& m_catalog;
  std::string m_out;
};

}  // namespace

void Catalog::Add(const std::string& spelling, bool gbkOrder) {
  // The first entry for a name stays: after Add("Name", true), Add("NAME", false) changes neither
  // the spelling nor the order.
  names.try_emplace(Lower(spelling), Name{spelling, gbkOrder});
}

const Catalog::Name* Catalog::Find(std::string_view name) const {
  const auto it = names.find(Lower(name));
  return it == names.end() ? nullptr : &it->second;
}

std::string TranslateSql(std::string_view sql, const Catalog& catalog) { return Translator(sql, catalog).Run(); }

}  // namespace ado::pg
