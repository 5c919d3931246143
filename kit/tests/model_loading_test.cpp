// Reading MQO and X models: what a good file gives, and that damaged files
// are refused without crashing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>

#include "kit/draw3d/model_mqo.h"
#include "kit/draw3d/model_x.h"
#include "kit/kit.h"
#include "testsupport/files.h"
#include "testsupport/temp_directory.h"

namespace {

using kit::detail::ModelMesh;
using kit::detail::ParseMqoText;

// Two materials, a quad and a triangle sharing the edge 1-2, an object scale,
// a chunk the reader does not know, and a hidden object.
const std::string kGoodMqo =
    "Metasequoia Document\r\n"
    "Format Text Ver 1.0\r\n"
    "\r\n"
    "Scene {\r\n"
    "\tpos 0.0000 0.0000 1500.0000\r\n"
    "\tamb 0.250 0.250 0.250\r\n"
    "}\r\n"
    "Material 2 {\r\n"
    "\t\"red\" shader(3) col(1.000 0.000 0.000 1.000) dif(0.800) tex(\"sub\\stripes.png\")\r\n"
    "\t\"blue (half)\" col(0.000 0.000 1.000 0.500)\r\n"
    "}\r\n"
    "Object \"plate\" {\r\n"
    "\tdepth 0\r\n"
    "\tscale 2.000000 3.000000 1.000000\r\n"
    "\tvisible 15\r\n"
    "\tvertexattr {\r\n"
    "\t\tuid {\r\n"
    "\t\t\t1\r\n"
    "\t\t}\r\n"
    "\t}\r\n"
    "\tvertex 5 {\r\n"
    "\t\t0.0000 0.0000 0.0000\r\n"
    "\t\t10.0000 0.0000 0.0000\r\n"
    "\t\t10.0000 10.0000 0.0000\r\n"
    "\t\t0.0000 10.0000 0.0000\r\n"
    "\t\t20.0000 5.0000 -4.0000\r\n"
    "\t}\r\n"
    "\tface 3 {\r\n"
    "\t\t4 V(0 1 2 3) M(0) UV(0.00000 1.00000 1.00000 1.00000 1.00000 0.00000 0.00000 0.00000)\r\n"
    "\t\t3 V(1 4 2) M(1)\r\n"
    "\t\t2 V(0 4)\r\n"
    "\t}\r\n"
    "}\r\n"
    "Object \"hidden\" {\r\n"
    "\tvisible 0\r\n"
    "\tvertex 3 {\r\n"
    "\t\t0 0 0\r\n"
    "\t\t1 0 0\r\n"
    "\t\t0 1 0\r\n"
    "\t}\r\n"
    "\tface 1 {\r\n"
    "\t\t3 V(0 1 2)\r\n"
    "\t}\r\n"
    "}\r\n"
    "Eof\r\n";

// Every index a mesh holds must point inside it, whatever the input was.
void ExpectConsistent(const ModelMesh& mesh) {
  const int positions = static_cast<int>(mesh.positions.size());
  const int materials = static_cast<int>(mesh.materials.size());
  // Triangles and edges each name a material by index, so an accepted mesh needs at least one,
  // even when its file defines none.
  ASSERT_GT(materials, 0);
  for (const auto& t : mesh.triangles) {
    for (int corner : t.corner) ASSERT_TRUE(corner >= 0 && corner < positions);
    ASSERT_TRUE(t.material >= 0 && t.material < materials);
  }
  for (const auto& e : mesh.edges) {
    ASSERT_TRUE(e.from >= 0 && e.from < positions && e.to >= 0 && e.to < positions);
    ASSERT_TRUE(e.material >= 0 && e.material < materials);
  }
}

TEST(MqoReader, ReadsMaterialsGeometryAndScale) {
  const auto mesh = ParseMqoText(kGoodMqo);
  ASSERT_TRUE(mesh.has_value());
  ExpectConsistent(*mesh);

  ASSERT_EQ(mesh->materials.size(), 2u);
  // The file also gives this material dif(0.800); a red of 1.0 shows that the factor is not
  // multiplied into the colour.
  EXPECT_FLOAT_EQ(mesh->materials[0].red, 1.0f);
  EXPECT_FLOAT_EQ(mesh->materials[0].blue, 0.0f);
  // The path stays as the file spells it, with its single backslash and no folder put in front.
  EXPECT_EQ(mesh->materials[0].texturePath, "sub\\stripes.png");
  EXPECT_FLOAT_EQ(mesh->materials[1].blue, 1.0f);
  // The fourth number of col is the alpha.
  EXPECT_FLOAT_EQ(mesh->materials[1].alpha, 0.5f);
  EXPECT_TRUE(mesh->materials[1].texturePath.empty());

  // The hidden object adds nothing; the object scale multiplies each axis.
  ASSERT_EQ(mesh->positions.size(), 5u);
  // Vertex 2 is (10, 10, 0) in the file, and the scale (2, 3, 1) makes it (20, 30, 0).
  EXPECT_FLOAT_EQ(mesh->positions[2].x, 20.0f);
  EXPECT_FLOAT_EQ(mesh->positions[2].y, 30.0f);
  EXPECT_FLOAT_EQ(mesh->positions[4].z, -4.0f);

  // The quad becomes two triangles, the line face none.
  ASSERT_EQ(mesh->triangles.size(), 3u);
  // The quad 0 1 2 3 starts with the triangle 0 1 2. Its UV list holds one u v pair per corner:
  // (0, 1), (1, 1), (1, 0), (0, 0), so corner 1 has v = 1 and corner 2 has v = 0, not flipped.
  const auto& first = mesh->triangles[0];
  EXPECT_EQ(first.corner[0], 0);
  EXPECT_EQ(first.corner[1], 1);
  EXPECT_EQ(first.corner[2], 2);
  EXPECT_FLOAT_EQ(first.u[1], 1.0f);
  EXPECT_FLOAT_EQ(first.v[1], 1.0f);
  EXPECT_FLOAT_EQ(first.v[2], 0.0f);
  // Triangles keep the order of the faces: two from the quad, then the one from the face with
  // M(1).
  EXPECT_EQ(mesh->triangles[2].material, 1);

  // Outlines: the quad's four sides and the triangle's three, the shared one once.
  EXPECT_EQ(mesh->edges.size(), 6u);
}

TEST(MqoReader, FacesWithoutMaterialGetAPlainWhiteOne) {
  // This text also ends its lines with a bare \n and states version 1.1, where kGoodMqo has \r\n
  // and 1.0; the reader must take both.
  const std::string text =
      "Metasequoia Document\nFormat Text Ver 1.1\n"
      "Object \"o\" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n"
      "\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\nEof\n";
  const auto mesh = ParseMqoText(text);
  ASSERT_TRUE(mesh.has_value());
  ASSERT_EQ(mesh->materials.size(), 1u);
  EXPECT_FLOAT_EQ(mesh->materials[0].red, 1.0f);
  EXPECT_FLOAT_EQ(mesh->materials[0].green, 1.0f);
  // The face has no M(), yet its triangle points at the added material rather than holding a
  // "none" value that users of the mesh would have to check for.
  EXPECT_EQ(mesh->triangles[0].material, 0);
}

// The name becomes the end of the test's name, so it must be unique and hold only letters, digits
// and underscores, as GoogleTest demands.
struct BrokenMqo {
  const char* name;
  std::string text;
};

// Changes the first match only, so the fragment must be specific enough to hit the intended place.
// If it is not found, the text comes back unchanged and the failure names the fragment, which
// points to an edit of kGoodMqo that the cases did not follow.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class MqoReaderRefuses : public ::testing::TestWithParam<BrokenMqo> {};

TEST_P(MqoReaderRefuses, BrokenText) { EXPECT_FALSE(ParseMqoText(GetParam().text).has_value()); }

// Most cases spoil one thing in kGoodMqo, so a refusal can be put down to that change. Indices sit
// right at the limit: five vertices are 0 to 4, so 5 is the first bad one, and with two materials
// M(2) is. Huge counts must be refused although the data behind them is short; some do not even
// fit 32 or 64 bits. The garbage case passes its length, 16, because its zero bytes would
// otherwise end the string early.
INSTANTIATE_TEST_SUITE_P(
    Cases, MqoReaderRefuses,
    ::testing::Values(
        BrokenMqo{"empty", ""},
        BrokenMqo{"binary_garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        BrokenMqo{"header_only", "Metasequoia Document\nFormat Text Ver 1.0\n"},
        BrokenMqo{"wrong_header", Replace(kGoodMqo, "Metasequoia Document", "Metasequoia")},
        BrokenMqo{"compressed_format", Replace(kGoodMqo, "Format Text", "Format Compress")},
        BrokenMqo{"major_version_2", Replace(kGoodMqo, "Ver 1.0", "Ver 2.0")},
        BrokenMqo{"no_eof", Replace(kGoodMqo, "Eof", "")},
        BrokenMqo{"vertex_index_past_end", Replace(kGoodMqo, "V(1 4 2)", "V(1 5 2)")},
        BrokenMqo{"vertex_index_negative", Replace(kGoodMqo, "V(1 4 2)", "V(1 -1 2)")},
        BrokenMqo{"vertex_index_huge",
                  Replace(kGoodMqo, "V(1 4 2)", "V(1 99999999999999999999 2)")},
        BrokenMqo{"material_index_past_end", Replace(kGoodMqo, "M(1)", "M(2)")},
        BrokenMqo{"huge_vertex_count", Replace(kGoodMqo, "vertex 5 {", "vertex 4000000000 {")},
        BrokenMqo{"overflowing_vertex_count",
                  Replace(kGoodMqo, "vertex 5 {", "vertex 99999999999999999999999 {")},
        BrokenMqo{"huge_face_count", Replace(kGoodMqo, "face 3 {", "face 2147483647 {")},
        BrokenMqo{"fewer_vertices_than_counted", Replace(kGoodMqo, "vertex 5 {", "vertex 6 {")},
        BrokenMqo{"huge_material_count", Replace(kGoodMqo, "Material 2 {", "Material 900000000 {")},
        BrokenMqo{"corner_count_mismatch", Replace(kGoodMqo, "3 V(1 4 2)", "4 V(1 4 2)")},
        BrokenMqo{"corner_count_huge", Replace(kGoodMqo, "3 V(1 4 2)", "100000 V(1 4 2)")},
        BrokenMqo{"single_corner_face", Replace(kGoodMqo, "3 V(1 4 2)", "1 V(1)")},
        BrokenMqo{"unclosed_attribute", Replace(kGoodMqo, "V(1 4 2)", "V(1 4 2")},
        BrokenMqo{"letters_for_a_number", Replace(kGoodMqo, "20.0000 5.0000", "twenty 5.0000")},
        BrokenMqo{"not_a_number", Replace(kGoodMqo, "20.0000 5.0000", "nan 5.0000")},
        BrokenMqo{"infinite_coordinate", Replace(kGoodMqo, "20.0000 5.0000", "1e999 5.0000")},
        BrokenMqo{"short_uv_list", Replace(kGoodMqo, "0.00000 0.00000)", ")")},
        BrokenMqo{"short_colour", Replace(kGoodMqo, "col(0.000 0.000 1.000 0.500)", "col(0 0)")},
        BrokenMqo{"binary_vertices", Replace(kGoodMqo, "vertex 5 {", "BVertex 5 {")},
        BrokenMqo{"stray_closing_brace", Replace(kGoodMqo, "Eof", "}\nEof")},
        BrokenMqo{"no_faces_at_all",
                  "Metasequoia Document\nFormat Text Ver 1.0\nObject \"o\" {\n"
                  "\tvertex 1 {\n\t\t0 0 0\n\t}\n}\nEof\n"}),
    [](const ::testing::TestParamInfo<BrokenMqo>& info) { return std::string(info.param.name); });

// The longest cut ends just after the last closing brace, where all the geometry is present and
// only the Eof word is missing. That must be refused too, since a missing end is the sign of an
// incomplete file.
TEST(MqoReader, RefusesEveryTruncation) {
  const size_t eof = kGoodMqo.find("Eof");
  for (size_t length = 0; length < eof; ++length) {
    EXPECT_FALSE(ParseMqoText(kGoodMqo.substr(0, length)).has_value()) << "cut at " << length;
  }
}

TEST(MqoReader, DamagedBytesNeverLeaveBadIndices) {
  // A fixed seed gives the same damage on each run, so a failing round can be repeated.
  std::mt19937 random(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string text = kGoodMqo;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      const size_t at = random() % text.size();
      // These are characters the format itself uses, so many damaged texts get far into the parser
      // instead of failing at the first odd byte. Turning the 4 of V(1 4 2) into 9, for example,
      // gives a well-formed face whose index is past the five vertices.
      const char replacements[] = "0123456789 -.{}()\"\nVMUabc\t";
      // The - 1 leaves out the string's terminating zero.
      text[at] = replacements[random() % (sizeof(replacements) - 1)];
    }
    const auto mesh = ParseMqoText(text);
    // Damage may leave a text that is still valid, so both outcomes are accepted; only a returned
    // mesh has to hold good indices.
    if (mesh) ExpectConsistent(*mesh);
    // A failed ASSERT inside ExpectConsistent leaves only that function, so the loop has to stop
    // itself.
    if (HasFatalFailure()) return;
  }
}

// ---- X files ---------------------------------------------------------------

// A red, textured square and a blue triangle inside a frame moved by (100, 0, 0).
const std::string kGoodX =
    "xof 0303txt 0032\n"
    "Material Red {\n"
    "  1.000000;0.000000;0.000000;1.000000;;\n"
    "  8.000000;\n"
    "  0.000000;0.000000;0.000000;;\n"
    "  0.000000;0.000000;0.000000;;\n"
    "  TextureFilename {\n"
    "    \"skin.png\";\n"
    "  }\n"
    "}\n"
    "Material Blue {\n"
    "  0.000000;0.000000;1.000000;1.000000;;\n"
    "  8.000000;\n"
    "  0.000000;0.000000;0.000000;;\n"
    "  0.000000;0.000000;0.000000;;\n"
    "}\n"
    "Frame Body {\n"
    "  FrameTransformMatrix {\n"
    "    1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,100.0,0.0,0.0,1.0;;\n"
    "  }\n"
    "  Mesh Plate {\n"
    "    5;\n"
    "    0.0;0.0;5.0;,\n"
    "    10.0;0.0;5.0;,\n"
    "    10.0;10.0;5.0;,\n"
    "    0.0;10.0;5.0;,\n"
    "    20.0;5.0;5.0;;\n"
    "    2;\n"
    "    4;0,1,2,3;,\n"
    "    3;1,4,2;;\n"
    "    MeshMaterialList {\n"
    "      2;\n"
    "      2;\n"
    "      0,\n"
    "      1;;\n"
    "      {Red}\n"
    "      {Blue}\n"
    "    }\n"
    "    MeshTextureCoords {\n"
    "      5;\n"
    "      0.0;0.25;,\n"
    "      1.0;0.25;,\n"
    "      1.0;0.0;,\n"
    "      0.0;0.0;,\n"
    "      0.5;0.5;;\n"
    "    }\n"
    "  }\n"
    "}\n";

using testsupport::WriteFile;

TEST(XReader, ReadsTheFileAsWritten) {
  testsupport::TempWorkingDirectory directory;
  // LoadXModel takes a path rather than text, so the X tests write their input to a file first.
  WriteFile("good.x", kGoodX);
  const auto mesh = kit::detail::LoadXModel("good.x");
  ASSERT_TRUE(mesh.has_value());
  ExpectConsistent(*mesh);

  ASSERT_EQ(mesh->materials.size(), 2u);
  const auto& red = mesh->materials[0];
  EXPECT_FLOAT_EQ(red.red, 1.0f);
  EXPECT_FLOAT_EQ(red.blue, 0.0f);
  EXPECT_EQ(red.texturePath, "skin.png");
  EXPECT_FLOAT_EQ(mesh->materials[1].blue, 1.0f);

  // The frame's offset is applied; z keeps its sign (no handedness flip).
  ASSERT_EQ(mesh->positions.size(), 5u);
  // The smallest and largest x are compared instead of fixed indices, so the test does not depend
  // on the order of the positions. The file's x runs from 0 to 20, and the frame's offset of 100
  // makes that 100 to 120.
  float minX = 1e9f, maxX = -1e9f;
  for (const auto& p : mesh->positions) {
    EXPECT_FLOAT_EQ(p.z, 5.0f);
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
  }
  EXPECT_FLOAT_EQ(minX, 100.0f);
  EXPECT_FLOAT_EQ(maxX, 120.0f);

  ASSERT_EQ(mesh->triangles.size(), 3u);
  // Four sides of the square and three of the triangle, less the shared side 1-2. The diagonal
  // that splits the square is not an outline.
  EXPECT_EQ(mesh->edges.size(), 6u);
  // v stays measured downward from the top of the image, as X files write it.
  bool sawQuarter = false;
  for (const auto& t : mesh->triangles) {
    for (int k = 0; k < 3; ++k) {
      // The corner is found by its place: vertex 0 of the square, (0, 0) in the file and (100, 0)
      // after the offset, was written with v = 0.25. A flipped v would read 0.75.
      const auto& p = mesh->positions[t.corner[k]];
      if (p.x == 100.0f && p.y == 0.0f && t.material == 0) {
        EXPECT_FLOAT_EQ(t.v[k], 0.25f);
        sawQuarter = true;
      }
    }
  }
  // Without this the test would pass when no corner matched and nothing was compared.
  EXPECT_TRUE(sawQuarter);
}

// Binary X: tokens of little-endian words, numbers in int and float lists.
struct BinaryX {
  std::string bytes = "xof 0303bin 0032";
  // Low byte first, whatever the byte order of the machine running the test.
  void Word(uint16_t w) {
    bytes += static_cast<char>(w & 0xFF);
    bytes += static_cast<char>(w >> 8);
  }
  void Dword(uint32_t d) {
    Word(static_cast<uint16_t>(d & 0xFFFF));
    Word(static_cast<uint16_t>(d >> 16));
  }
  // The length comes before the characters and there is no terminating zero: "Mesh" is 01 00, 04
  // 00 00 00, then four letters.
  void Name(const std::string& name) {
    Word(0x01);
    Dword(static_cast<uint32_t>(name.size()));
    bytes += name;
  }
  // One token and one count cover the whole list, so the values carry no tag of their own.
  void Ints(std::initializer_list<uint32_t> values) {
    Word(0x06);
    Dword(static_cast<uint32_t>(values.size()));
    for (uint32_t v : values) Dword(v);
  }
  void Floats(std::initializer_list<float> values) {
    Word(0x07);
    Dword(static_cast<uint32_t>(values.size()));
    for (float v : values) {
      uint32_t bits;
      // Copies the float's bit pattern; a cast to uint32_t would convert the value instead.
      std::memcpy(&bits, &v, 4);
      Dword(bits);
    }
  }
};

TEST(XReader, ReadsBinaryFiles) {
  testsupport::TempWorkingDirectory directory;
  BinaryX x;
  x.Name("Mesh");
  // Tokens 0x0a and 0x0b stand where the text form has its opening and closing brace.
  x.Word(0x0a);
  x.Ints({3});
  x.Floats({0, 0, 7, 30, 0, 7, 0, 40, 7});
  // One face with three corners, 0 1 2. The face count and the face share a single list, so the
  // reader must take numbers one by one and not expect a list per field.
  x.Ints({1, 3, 0, 1, 2});
  x.Word(0x0b);
  WriteFile("binary.x", x.bytes);
  const auto mesh = kit::detail::LoadXModel("binary.x");
  ASSERT_TRUE(mesh.has_value());
  ExpectConsistent(*mesh);
  ASSERT_EQ(mesh->positions.size(), 3u);
  ASSERT_EQ(mesh->triangles.size(), 1u);
  float maxX = 0, maxY = 0;
  for (const auto& p : mesh->positions) {
    EXPECT_FLOAT_EQ(p.z, 7.0f);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  EXPECT_FLOAT_EQ(maxX, 30.0f);
  EXPECT_FLOAT_EQ(maxY, 40.0f);

  // The closing token takes 2 bytes and the last list 2 + 4 + 5 * 4 = 26, so cutting 30 removes
  // both and half of the last float.
  WriteFile("cut.x", x.bytes.substr(0, x.bytes.size() - 30));
  EXPECT_FALSE(kit::detail::LoadXModel("cut.x").has_value());
}

TEST(XReader, RefusesDamagedFiles) {
  testsupport::TempWorkingDirectory directory;
  // Among these are a header with no mesh, 200 nested braces, a binary list that stops before its
  // count, a corner index of 7 with three vertices, and a count of four billion with one vertex
  // behind it.
  const std::string cases[] = {
      "",
      "xof ",
      "xof 0303txt 0032\n",
      "xof 0303txt 0032\nMesh {\n 3;\n 0;0;0;,\n",
      "xof 0303txt 0032\n" + std::string(200, '{'),
      "xof 0303bin 0032" + std::string("\x01\x00\x04\x00\x00\x00Mesh\x0a\x00\x06\x00", 14),
      "xof 0303txt 0032\nMesh m {\n 3;\n 0;0;0;,\n 1;0;0;,\n 0;1;0;;\n 1;\n 3;0,1,7;;\n}\n",
      "xof 0303txt 0032\nMesh m {\n 4000000000;\n 0;0;0;;\n 1;\n 3;0,0,0;;\n}\n",
      "not an x file at all, just words",
  };
  for (const std::string& text : cases) {
    WriteFile("broken.x", text);
    EXPECT_FALSE(kit::detail::LoadXModel("broken.x").has_value()) << text;
  }
  // The last 12 bytes are exactly the three closing braces with their indents and line ends, so
  // the longest cut keeps all the numbers and is refused for its open blocks alone.
  for (size_t length : {kGoodX.size() / 4, kGoodX.size() / 2, kGoodX.size() - 12}) {
    WriteFile("cut.x", kGoodX.substr(0, length));
    EXPECT_FALSE(kit::detail::LoadXModel("cut.x").has_value()) << "cut at " << length;
  }
  // A file that cannot be opened gives the same empty result as a damaged one.
  EXPECT_FALSE(kit::detail::LoadXModel("no_such_file.x").has_value());
}

}  // namespace
