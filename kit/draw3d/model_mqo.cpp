/*
 * Parses a text model into a ModelMesh, or returns nothing when a check fails. One LineReader is
 * passed through all the chunk parsers, so each has to consume its chunk up to the closing brace
 * before the next can start; a Scanner then picks the values out of a single line. Each object is
 * parsed by itself, checked, and its faces added to a list common to the whole model. Triangles
 * are built only after the end marker, when the full material list is known.
 */
#include "kit/draw3d/model_mqo.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace kit::detail {
namespace {

// Also the size of the fixed arrays in ParseFaceLine, which refuses a larger count before filling
// them.
constexpr int MaxPolygonCorners = 64;
// Limit on the size of any number ReadFloat accepts, which also keeps a coordinate times its scale
// finite.
constexpr float MaxCoordinate = 1.0e7f;
// Cap on memory reserved from a count the file declares. A larger list still grows as its lines
// are read.
constexpr size_t MaxReserve = 1 << 16;

// Counting the carriage return as blank lets Trim remove it from files with CRLF line ends.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A float the way std::from_chars reads one. Where the standard library has
// no floating-point from_chars (emscripten's), strtof reads a bounded copy,
// held to the same form: no blanks, no plus sign, no hexadecimal.
std::from_chars_result ReadFloatChars(const char* begin, const char* end, float& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(begin, end, value);
#else
  const std::from_chars_result invalid{begin, std::errc::invalid_argument};
  // strtof needs a terminated string, and the text view does not promise one. At most 127
  // characters are copied.
  char copy[128];
  const size_t length = std::min(static_cast<size_t>(end - begin), sizeof copy - 1);
  std::copy(begin, begin + length, copy);
  copy[length] = '\0';
  // strtof would skip blanks and take a plus sign, so the first character after an optional minus
  // is checked here. The letters i and n let infinity and NaN through, as from_chars does;
  // ReadFloat refuses them afterwards.
  const char* digits = copy[0] == '-' ? copy + 1 : copy;
  const bool decimal = (*digits >= '0' && *digits <= '9') || *digits == '.' || *digits == 'i' ||
                       *digits == 'I' || *digits == 'n' || *digits == 'N';
  if (!decimal || (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))) return invalid;
  char* stop = nullptr;
  // strtof sets errno on a range error but does not clear it on success.
  errno = 0;
  const float read = std::strtof(copy, &stop);
  if (stop == copy) return invalid;
  if (errno == ERANGE) return {begin + (stop - copy), std::errc::result_out_of_range};
  value = read;
  return {begin + (stop - copy), std::errc()};
#endif
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Compares without regard to case for ASCII letters only, so the result does not depend on the
// locale.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

struct LineReader {
  std::string_view text;
  size_t pos = 0;
};

// Returns the next line trimmed. For "a\nb" pos goes 0, 2, 4, ending one past the size, which is
// why the test above the search uses >=. A final newline adds no extra empty line.
bool NextLine(LineReader& reader, std::string_view& line) {
  if (reader.pos >= reader.text.size()) return false;
  size_t end = reader.text.find('\n', reader.pos);
  if (end == std::string_view::npos) end = reader.text.size();
  line = Trim(reader.text.substr(reader.pos, end - reader.pos));
  reader.pos = end + 1;
  return true;
}

// Reads the values of one line, left to right.
struct Scanner {
  std::string_view text;
  size_t pos = 0;
};

void SkipBlanks(Scanner& s) {
  while (s.pos < s.text.size() && IsBlank(s.text[s.pos])) ++s.pos;
}

bool AtEnd(Scanner& s) {
  SkipBlanks(s);
  return s.pos >= s.text.size();
}

// Steps over blanks even when the wanted character is not there, but leaves the character it found
// for the next read.
bool ReadChar(Scanner& s, char wanted) {
  SkipBlanks(s);
  if (s.pos >= s.text.size() || s.text[s.pos] != wanted) return false;
  ++s.pos;
  return true;
}

// from_chars does not accept a plus sign, so one is skipped first. Reading stops at the first
// character that is not a digit, and a number too big for the type fails.
bool ReadInt(Scanner& s, long long& value) {
  SkipBlanks(s);
  if (s.pos < s.text.size() && s.text[s.pos] == '+') ++s.pos;
  const char* begin = s.text.data() + s.pos;
  const char* end = s.text.data() + s.text.size();
  const auto result = std::from_chars(begin, end, value);
  if (result.ec != std::errc()) return false;
  s.pos += static_cast<size_t>(result.ptr - begin);
  return true;
}

// On failure value may already hold the refused number, so callers give up on the line instead of
// using it.
bool ReadFloat(Scanner& s, float& value) {
  SkipBlanks(s);
  if (s.pos < s.text.size() && s.text[s.pos] == '+') ++s.pos;
  const char* begin = s.text.data() + s.pos;
  const char* end = s.text.data() + s.text.size();
  const auto result = ReadFloatChars(begin, end, value);
  if (result.ec != std::errc() || !std::isfinite(value) || std::fabs(value) > MaxCoordinate) {
    return false;
  }
  s.pos += static_cast<size_t>(result.ptr - begin);
  return true;
}

// Digits may follow a letter or underscore but not come first: "tex2" is a word, while "2tex"
// gives an empty one and fails.
bool ReadWord(Scanner& s, std::string_view& word) {
  SkipBlanks(s);
  const size_t start = s.pos;
  while (s.pos < s.text.size()) {
    const char c = s.text[s.pos];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && s.pos > start)) break;
    ++s.pos;
  }
  word = s.text.substr(start, s.pos - start);
  return !word.empty();
}

// The text ends at the next quote mark; there are no escapes.
bool ReadQuoted(Scanner& s, std::string& out) {
  if (!ReadChar(s, '"')) return false;
  const size_t close = s.text.find('"', s.pos);
  if (close == std::string_view::npos) return false;
  out.assign(s.text.substr(s.pos, close - s.pos));
  s.pos = close + 1;
  return true;
}

// name(arguments): the arguments as written, quotes kept.
bool ReadAttribute(Scanner& s, std::string_view& name, std::string_view& arguments) {
  if (!ReadWord(s, name) || !ReadChar(s, '(')) return false;
  const size_t start = s.pos;
  // A closing bracket inside quotes does not end the arguments, so tex("a(1).png") is read whole.
  bool quoted = false;
  while (s.pos < s.text.size()) {
    const char c = s.text[s.pos];
    if (c == '"') quoted = !quoted;
    if (c == ')' && !quoted) {
      arguments = s.text.substr(start, s.pos - start);
      ++s.pos;
      return true;
    }
    ++s.pos;
  }
  return false;
}

// A chunk closes on the first character of a line and opens on the last, so one line can do both.
bool EndsChunk(std::string_view line) { return !line.empty() && line.front() == '}'; }
bool OpensChunk(std::string_view line) { return !line.empty() && line.back() == '{'; }

// Skips the rest of a chunk whose opening line has been read.
bool SkipChunk(LineReader& reader) {
  // Starts at 1 for the opening line already read. Closing is counted before opening, so a line
  // such as "} x {" leaves the depth unchanged.
  int depth = 1;
  std::string_view line;
  while (NextLine(reader, line)) {
    if (EndsChunk(line)) --depth;
    if (OpensChunk(line)) ++depth;
    if (depth == 0) return true;
  }
  return false;
}

// The count of a "name count {" line.
bool ReadChunkCount(std::string_view line, long long& count) {
  // "vertex 8 {" gives 8. A missing or negative count, or anything after the brace, fails.
  Scanner s{line};
  std::string_view name;
  return ReadWord(s, name) && ReadInt(s, count) && count >= 0 && ReadChar(s, '{') && AtEnd(s);
}

// The quoted name has to be present but is not kept. Unknown attributes are stepped over, and the
// material keeps its defaults for whatever the line leaves out.
bool ParseMaterialLine(std::string_view line, ModelMaterial& material) {
  Scanner s{line};
  std::string name;
  if (!ReadQuoted(s, name)) return false;
  while (!AtEnd(s)) {
    std::string_view attribute;
    std::string_view arguments;
    if (!ReadAttribute(s, attribute, arguments)) return false;
    Scanner args{arguments};
    if (SameWord(attribute, "col")) {
      float rgba[4];
      for (float& channel : rgba) {
        if (!ReadFloat(args, channel)) return false;
        // Out-of-range colours are pulled in instead of refused: 1.2 becomes 1.
        channel = std::clamp(channel, 0.0f, 1.0f);
      }
      material.red = rgba[0];
      material.green = rgba[1];
      material.blue = rgba[2];
      material.alpha = rgba[3];
    } else if (SameWord(attribute, "tex")) {
      if (!ReadQuoted(args, material.texturePath)) return false;
    }
  }
  return true;
}

bool ParseMaterialChunk(LineReader& reader, std::string_view header,
                        std::vector<ModelMaterial>& materials) {
  long long declared = 0;
  if (!ReadChunkCount(header, declared)) return false;
  long long read = 0;
  std::string_view line;
  while (NextLine(reader, line)) {
    // A chunk with more or fewer materials than it declared fails the whole parse.
    if (EndsChunk(line)) return read == declared;
    if (line.empty()) continue;
    ModelMaterial material;
    if (!ParseMaterialLine(line, material)) return false;
    materials.push_back(material);
    ++read;
  }
  return false;
}

// Polygons as read, their corners kept in flat lists.
struct RawFace {
  size_t first = 0;  // index of the first corner in the lists
  int count = 0;
  // -1 stands for a face that names no material.
  long long material = -1;
};

// The three flat lists run in parallel, so a face's first and count select its entries in each of
// them.
struct RawFaces {
  std::vector<RawFace> faces;
  std::vector<int> corners;
  std::vector<float> u;
  std::vector<float> v;
};

// Reads into local arrays and appends at the very end, so a refused or two-corner face leaves the
// lists untouched and in step.
bool ParseFaceLine(std::string_view line, RawFaces& raw) {
  Scanner s{line};
  long long count = 0;
  if (!ReadInt(s, count) || count < 2 || count > MaxPolygonCorners) return false;
  RawFace face;
  face.first = raw.corners.size();
  face.count = static_cast<int>(count);
  int corners[MaxPolygonCorners] = {};
  // Zeros remain for a face without a UV attribute.
  float u[MaxPolygonCorners] = {};
  float v[MaxPolygonCorners] = {};
  bool haveCorners = false;
  while (!AtEnd(s)) {
    std::string_view attribute;
    std::string_view arguments;
    if (!ReadAttribute(s, attribute, arguments)) return false;
    Scanner args{arguments};
    if (SameWord(attribute, "V")) {
      for (int i = 0; i < face.count; ++i) {
        long long index = 0;
        // Checked before the narrowing to int. Whether the vertex exists is left to AddObject,
        // because the face chunk may come before the vertex chunk.
        if (!ReadInt(args, index) || index < 0 || index > 0x7fffffff) return false;
        corners[i] = static_cast<int>(index);
      }
      if (!AtEnd(args)) return false;
      haveCorners = true;
    } else if (SameWord(attribute, "M")) {
      if (!ReadInt(args, face.material) || !AtEnd(args)) return false;
    } else if (SameWord(attribute, "UV")) {
      for (int i = 0; i < face.count; ++i) {
        // The values alternate: u and v of the first corner, then u and v of the second.
        if (!ReadFloat(args, u[i]) || !ReadFloat(args, v[i])) return false;
      }
      if (!AtEnd(args)) return false;
    }
  }
  if (!haveCorners) return false;
  // Two-corner faces are lines; they have no surface to draw.
  if (face.count < 3) return true;
  raw.faces.push_back(face);
  raw.corners.insert(raw.corners.end(), corners, corners + face.count);
  raw.u.insert(raw.u.end(), u, u + face.count);
  raw.v.insert(raw.v.end(), v, v + face.count);
  return true;
}

bool ParseVertexChunk(LineReader& reader, std::string_view header,
                      std::vector<ModelPoint>& vertices) {
  long long declared = 0;
  if (!ReadChunkCount(header, declared)) return false;
  vertices.reserve(std::min(static_cast<size_t>(declared), MaxReserve));
  std::string_view line;
  while (NextLine(reader, line)) {
    // The list starts empty for each object, so its size is the number of vertices read in this
    // chunk.
    if (EndsChunk(line)) return static_cast<long long>(vertices.size()) == declared;
    if (line.empty()) continue;
    Scanner s{line};
    ModelPoint point;
    if (!ReadFloat(s, point.x) || !ReadFloat(s, point.y) || !ReadFloat(s, point.z) || !AtEnd(s)) {
      return false;
    }
    vertices.push_back(point);
  }
  return false;
}

bool ParseFaceChunk(LineReader& reader, std::string_view header, RawFaces& raw) {
  long long declared = 0;
  if (!ReadChunkCount(header, declared)) return false;
  raw.faces.reserve(std::min(static_cast<size_t>(declared), MaxReserve));
  long long read = 0;
  std::string_view line;
  while (NextLine(reader, line)) {
    if (EndsChunk(line)) return read == declared;
    if (line.empty()) continue;
    if (!ParseFaceLine(line, raw)) return false;
    // Counts lines, not stored faces, so two-corner faces still count towards the declared number.
    ++read;
  }
  return false;
}

struct ParsedObject {
  std::vector<ModelPoint> vertices;
  RawFaces faces;
  bool sawFaces = false;
  ModelPoint scale{1, 1, 1};
  bool visible = true;
};

// Reads up to the object's own closing brace; running out of text first is a failure. Lines with
// other names are ignored, or skipped as a whole when they open a chunk.
bool ParseObjectChunk(LineReader& reader, ParsedObject& object) {
  std::string_view line;
  while (NextLine(reader, line)) {
    if (EndsChunk(line)) return true;
    Scanner s{line};
    std::string_view name;
    if (!ReadWord(s, name)) {
      // A nested chunk has to be skipped entirely, or its closing brace would be taken for the end
      // of the object.
      if (OpensChunk(line) && !SkipChunk(reader)) return false;
      continue;
    }
    if (SameWord(name, "vertex")) {
      // A second vertex chunk is refused once the object has vertices, as the faces index a single
      // list.
      if (!object.vertices.empty() || !ParseVertexChunk(reader, line, object.vertices)) {
        return false;
      }
    } else if (SameWord(name, "face")) {
      if (object.sawFaces || !ParseFaceChunk(reader, line, object.faces)) return false;
      object.sawFaces = true;
    } else if (SameWord(name, "BVertex")) {
      // Tested before the general chunk case below, which would otherwise skip it.
      return false;  // binary vertex data: not a text model we can read
    } else if (OpensChunk(line)) {
      if (!SkipChunk(reader)) return false;
    } else if (SameWord(name, "scale")) {
      // Only stored here. AddObject applies it, so it may stand before or after the vertices.
      if (!ReadFloat(s, object.scale.x) || !ReadFloat(s, object.scale.y) ||
          !ReadFloat(s, object.scale.z)) {
        return false;
      }
    } else if (SameWord(name, "visible")) {
      long long visible = 0;
      if (!ReadInt(s, visible)) return false;
      object.visible = visible != 0;
    }
  }
  return false;
}

// Moves an object's polygons into the mesh once its vertex references are checked.
bool AddObject(const ParsedObject& object, RawFaces& pending, ModelMesh& mesh) {
  const long long vertexCount = static_cast<long long>(object.vertices.size());
  // Runs before the visibility test, so a hidden object with a bad vertex reference still fails
  // the model. Negative indexes were refused when the face was read.
  for (const int corner : object.faces.corners) {
    if (corner >= vertexCount) return false;
  }
  if (!object.visible) return true;
  // Objects number their vertices from 0, while the mesh has one list. With 8 points already
  // there, corner 2 of this object becomes 10.
  const int base = static_cast<int>(mesh.positions.size());
  for (const ModelPoint& vertex : object.vertices) {
    mesh.positions.push_back(ModelPoint{vertex.x * object.scale.x, vertex.y * object.scale.y,
                                        vertex.z * object.scale.z});
  }
  const size_t cornerBase = pending.corners.size();
  for (RawFace face : object.faces.faces) {
    // Shifts the start past the corners of earlier objects: with 12 pending, a face starting at 4
    // now starts at 16.
    face.first += cornerBase;
    pending.faces.push_back(face);
  }
  for (const int corner : object.faces.corners) pending.corners.push_back(corner + base);
  pending.u.insert(pending.u.end(), object.faces.u.begin(), object.faces.u.end());
  pending.v.insert(pending.v.end(), object.faces.v.begin(), object.faces.v.end());
  return true;
}

bool ReadHeader(LineReader& reader) {
  std::string_view line;
  if (!NextLine(reader, line)) return false;
  // A UTF-8 byte order mark may stand before the first line.
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  if (line != "Metasequoia Document") return false;
  if (!NextLine(reader, line)) return false;
  Scanner s{line};
  std::string_view word;
  if (!ReadWord(s, word) || !SameWord(word, "Format")) return false;
  if (!ReadWord(s, word) || !SameWord(word, "Text")) return false;
  if (!ReadWord(s, word) || !SameWord(word, "Ver")) return false;
  long long major = 0;
  // Reading stops at the point, so "Ver 1.0" gives 1 and any minor version is accepted.
  return ReadInt(s, major) && major == 1;
}

}  // namespace

// The chunks may come in any order, and several Material or Object chunks add to the same lists.
// Text after the end marker is not read.
std::optional<ModelMesh> ParseMqoText(std::string_view text) {
  LineReader reader{text};
  if (!ReadHeader(reader)) return std::nullopt;
  ModelMesh mesh;
  RawFaces faces;
  bool sawEnd = false;
  std::string_view line;
  while (!sawEnd && NextLine(reader, line)) {
    Scanner s{line};
    std::string_view name;
    const bool named = ReadWord(s, name);
    if (named && SameWord(name, "Eof")) {
      sawEnd = true;
    } else if (named && SameWord(name, "Material") && OpensChunk(line)) {
      if (!ParseMaterialChunk(reader, line, mesh.materials)) return std::nullopt;
    } else if (named && SameWord(name, "Object") && OpensChunk(line)) {
      ParsedObject object;
      if (!ParseObjectChunk(reader, object) || !AddObject(object, faces, mesh)) {
        return std::nullopt;
      }
    } else if (OpensChunk(line)) {
      // Unknown chunks are skipped whole, so their contents are not mistaken for top-level lines.
      if (!SkipChunk(reader)) return std::nullopt;
    } else if (EndsChunk(line)) {
      // A closing brace here matches no open chunk.
      return std::nullopt;
    }
  }
  // A missing end marker is treated as a cut-off file, and a model without a visible surface is
  // refused.
  if (!sawEnd || faces.faces.empty()) return std::nullopt;

  const long long materialCount = static_cast<long long>(mesh.materials.size());
  bool needsPlainMaterial = false;
  for (const RawFace& face : faces.faces) {
    // Checked this late because materials may follow the objects that use them. With 3 materials,
    // -1 to 2 are valid.
    if (face.material >= materialCount || face.material < -1) return std::nullopt;
    if (face.material == -1) needsPlainMaterial = true;
  }
  // The plain material goes after the file's own, at index 3 when there are 3. It is added after
  // the check above, so a face cannot name it by number.
  const int plainMaterial = static_cast<int>(materialCount);
  if (needsPlainMaterial) mesh.materials.push_back(ModelMaterial{});
  // An estimate that fits quads, which give two triangles each; the list can still grow.
  mesh.triangles.reserve(faces.faces.size() * 2);
  for (const RawFace& face : faces.faces) {
    const int material = face.material < 0 ? plainMaterial : static_cast<int>(face.material);
    // The same offset works for all three lists because they run in parallel.
    AddModelPolygon(mesh, &faces.corners[face.first], &faces.u[face.first], &faces.v[face.first],
                    face.count, material);
  }
  FinishModelMesh(mesh);
  return mesh;
}

}  // namespace kit::detail
