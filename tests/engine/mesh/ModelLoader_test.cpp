/*
 * Tests loading of glTF, GLB and OBJ models from disk and from memory, and saving of meshes as
 * glTF. A small builder assembles glTF documents: its methods append bytes and JSON entries and
 * return the index of the new entry, which later calls take as an argument, so data comes first,
 * then accessors, meshes, nodes and the scene, and the text is taken last. Many tests are tables
 * whose rows are written to a temporary directory, loaded, and compared with exact geometry or
 * with an error that starts with the file's path. Many of the fault rows start from one known quad
 * and change a single part of it.
 */
#include "engine/mesh/ModelLoader.h"

#include "engine/mesh/MeshGenerators.h"
#include "tests/support/TempDir.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <functional>
#include <limits>
#include <sstream>

#include <sys/stat.h>

namespace {

using eng::LoadModel;
using eng::LoadModelFromMemory;
using eng::Mesh;
using glm::vec3;
using nlohmann::json;
using Indices = std::vector<std::uint32_t>;

// glTF componentType codes for unsigned byte, unsigned short, unsigned int and float.
constexpr int kU8 = 5121, kU16 = 5123, kU32 = 5125, kFloat = 5126;

// Packs three input bytes into 24 bits and emits four 6-bit digits, padding a short last group
// with '='. The single byte 1 gives n = 0x010000, whose top digits are 0 and 16, so the output is
// "AQ==".
std::string Base64(const std::vector<unsigned char>& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The bounds checks feed zero bits for bytes past the end, so a last group of one or two
        // bytes is still read within the vector.
        const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// Builds glTF documents: data goes into one buffer, written as a data: URI.
class GltfBuilder {
public:
    // Left public so that a test can break or extend single JSON fields after the builder has
    // produced a valid document.
    json doc = {{"asset", {{"version", "2.0"}}}};
    std::vector<unsigned char> buffer;
    std::string raw; // written instead of the document when set

    // Appends the bytes to the shared buffer and returns the index of a bufferView that covers
    // them. Zero bytes are added first until the offset is a multiple of 4, which suits the 4-byte
    // floats and indices: after 6 bytes of indices the next view starts at 8.
    int View(const void* data, std::size_t size, std::size_t stride = 0) {
        while (buffer.size() % 4 != 0) buffer.push_back(0);
        // byteOffset is the buffer size before the insert below, so this object has to be built
        // before the bytes are appended.
        json view = {{"buffer", 0}, {"byteOffset", buffer.size()}, {"byteLength", size}};
        if (stride != 0) view["byteStride"] = stride;
        const auto* bytes = static_cast<const unsigned char*>(data);
        buffer.insert(buffer.end(), bytes, bytes + size);
        return Push("bufferViews", view);
    }
    // A negative view leaves bufferView out, which in glTF means that all elements are zero. The
    // sparse and the oversized cases use this to claim elements without storing them.
    int Accessor(int view, int componentType, const char* type, std::size_t count) {
        json accessor = {{"componentType", componentType}, {"type", type}, {"count", count}};
        if (view >= 0) accessor["bufferView"] = view;
        return Push("accessors", accessor);
    }
    // Positions, optionally interleaved with padding up to `stride` bytes.
    int Positions(const std::vector<vec3>& positions, std::size_t stride = 12) {
        // The filler is a non-zero byte, so a reader that ignores the stride picks up 0xAB bytes
        // as coordinates and fails the comparison instead of reading harmless zeros.
        std::vector<unsigned char> bytes(positions.size() * stride, 0xAB);
        for (std::size_t v = 0; v < positions.size(); ++v) std::memcpy(&bytes[v * stride], &positions[v], 12);
        // A stride of 12 is tightly packed, so it is passed on as 0 and the view gets no
        // byteStride.
        return Accessor(View(bytes.data(), bytes.size(), stride == 12 ? 0 : stride), kFloat, "VEC3", positions.size());
    }
    // Writes each index least significant byte first, as glTF requires, in 1, 2 or 4 bytes. With
    // kU16, index 258 becomes the bytes 2, 1; higher bits that do not fit the width are dropped.
    int IndexList(const Indices& indices, int componentType) {
        std::vector<unsigned char> bytes;
        for (std::uint32_t index : indices) {
            const int size = componentType == kU8 ? 1 : componentType == kU16 ? 2 : 4;
            for (int b = 0; b < size; ++b) bytes.push_back(static_cast<unsigned char>(index >> (8 * b)));
        }
        // The accessor keeps the requested componentType even where the byte width was chosen by
        // the fallback of 4.
        return Accessor(View(bytes.data(), bytes.size()), componentType, "SCALAR", indices.size());
    }
    // Leaves out indices and mode when they are negative. A glTF primitive without a mode is a
    // triangle list, and one without indices uses its vertices in order.
    static json Primitive(int positions, int indices = -1, int mode = -1) {
        json primitive = {{"attributes", {{"POSITION", positions}}}};
        if (indices >= 0) primitive["indices"] = indices;
        if (mode >= 0) primitive["mode"] = mode;
        return primitive;
    }
    int AddMesh(std::vector<json> primitives, std::string name = {}) {
        json mesh = {{"primitives", primitives}};
        if (!name.empty()) mesh["name"] = name;
        return Push("meshes", mesh);
    }
    int Node(json node) { return Push("nodes", std::move(node)); }
    // Replaces all scenes with a single one and makes it the default, so a second call discards
    // the node list of the first.
    void Scene(std::vector<int> nodes) {
        doc["scenes"] = json::array({{{"nodes", nodes}}});
        doc["scene"] = 0;
    }

    // Works on a copy of the document, so the text can be taken more than once and edits made in
    // between show up in the next one.
    std::string Text() const {
        if (!raw.empty()) return raw;
        json out = doc;
        // Only a document without its own "buffers" gets the embedded one. Tests that point to an
        // external or a missing file set the entry themselves, and it is kept.
        if (!out.contains("buffers"))
            out["buffers"] = json::array(
                {{{"byteLength", buffer.size()}, {"uri", "data:application/octet-stream;base64," + Base64(buffer)}}});
        return out.dump(1);
    }

private:
    // Indexing a missing key creates a null value, which push_back turns into an array, so no list
    // has to be set up beforehand. The first entry of a list gets index 0.
    int Push(const char* key, json value) {
        doc[key].push_back(std::move(value));
        return static_cast<int>(doc[key].size()) - 1;
    }
};

// Corners run counter-clockwise seen from +z.
const std::vector<vec3> kQuad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// One node drawing a quad of two triangles with 16-bit indices.
GltfBuilder Quad(int indexType = kU16) {
    GltfBuilder b;
    // Positions become accessor 0 and bufferView 0, indices accessor 1 and bufferView 1; tests
    // edit the document by these numbers. With 16-bit indices the buffer holds 48 + 12 = 60 bytes,
    // the byteLength that other tests give for replaced buffers.
    const int positions = b.Positions(kQuad);
    const int indices = b.IndexList({0, 1, 2, 0, 2, 3}, indexType);
    b.AddMesh({GltfBuilder::Primitive(positions, indices)}, "quad");
    b.Scene({b.Node({{"mesh", 0}})});
    return b;
}

// Positions are compared with a tolerance, because node transforms round, but indices must match
// exactly, order included. A failed ASSERT returns from this helper only, so the remaining rows of
// a calling table still run.
void ExpectMesh(const eng::ModelLoadResult& result, const std::vector<vec3>& positions, const Indices& indices,
                const std::string& label) {
    ASSERT_TRUE(result) << label << ": " << result.error;
    EXPECT_TRUE(result.error.empty()) << label;
    // The sizes have to agree before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(result.mesh->positions.size(), positions.size()) << label;
    for (std::size_t v = 0; v < positions.size(); ++v)
        EXPECT_LT(glm::length(result.mesh->positions[v] - positions[v]), 1e-6f)
            << label << ": vertex " << v << " is at " << result.mesh->positions[v].x << ", "
            << result.mesh->positions[v].y << ", " << result.mesh->positions[v].z;
    EXPECT_EQ(result.mesh->indices, indices) << label;
}

// Each row pairs a document with the flat triangle list it has to become, whatever the index
// width, the topology or the layout of the positions. The row without indices has five vertices:
// they give one triangle, the last two form none, and yet all five positions are kept.
TEST(ModelLoader, ReadsGltfPrimitivesOfEveryKind) {
    const std::vector<vec3> five = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}};
    // Wraps one primitive in a mesh, a node and a scene. The callback gets the same builder, so
    // the accessors it adds land in the document that is returned.
    auto single = [&](std::function<json(GltfBuilder&)> primitive) {
        GltfBuilder b;
        b.AddMesh({primitive(b)});
        b.Scene({b.Node({{"mesh", 0}})});
        return b;
    };
    const struct {
        const char* label;
        GltfBuilder file;
        std::vector<vec3> positions;
        Indices indices;
    } cases[] = {
        {"8-bit indices", Quad(kU8), kQuad, {0, 1, 2, 0, 2, 3}},
        {"16-bit indices", Quad(kU16), kQuad, {0, 1, 2, 0, 2, 3}},
        {"32-bit indices", Quad(kU32), kQuad, {0, 1, 2, 0, 2, 3}},
        {"no indices",
         single([&](GltfBuilder& b) { return GltfBuilder::Primitive(b.Positions(five)); }),
         five,
         {0, 1, 2}},
        {"strip",
         single([&](GltfBuilder& b) {
             // Mode 5 is a triangle strip. Every second triangle swaps its last two corners to
             // keep the winding, so corners 1, 2, 3 come out as 1, 3, 2. The two builder calls may
             // run in either order, as each returns the index of its own accessor.
             return GltfBuilder::Primitive(b.Positions(five), b.IndexList({0, 1, 2, 3, 4}, kU16), 5);
         }),
         five,
         {0, 1, 2, 1, 3, 2, 2, 3, 4}},
        {"fan",
         single([&](GltfBuilder& b) {
             // Mode 6 is a triangle fan. The expected triangles put the shared corner last, as the
             // glTF formula does: 1, 2, 0 rather than 0, 1, 2. The winding is the same, but the
             // index list is compared literally.
             return GltfBuilder::Primitive(b.Positions(five), b.IndexList({0, 1, 2, 3, 4}, kU32), 6);
         }),
         five,
         {1, 2, 0, 2, 3, 0, 3, 4, 0}},
        {"interleaved positions",
         single([&](GltfBuilder& b) {
             // With a stride of 20, vertex 1 starts at byte 20, and bytes 12 to 19 are filler.
             return GltfBuilder::Primitive(b.Positions(kQuad, 20), b.IndexList({0, 1, 2, 0, 2, 3}, kU8));
         }),
         kQuad,
         {0, 1, 2, 0, 2, 3}},
        {"sparse positions",
         single([&](GltfBuilder& b) {
             const int positions = b.Positions(kQuad);
             // The replaced elements are listed out of order, so values have to be paired with
             // their targets by position in the list: vertex 3 becomes (0, 2, 0) and vertex 1
             // becomes (2, 0, 0).
             const std::uint16_t which[] = {3, 1};
             const vec3 values[] = {{0, 2, 0}, {2, 0, 0}};
             b.doc["accessors"][positions]["sparse"] = {
                 {"count", 2},
                 {"indices", {{"bufferView", b.View(which, sizeof which)}, {"componentType", kU16}}},
                 {"values", {{"bufferView", b.View(values, sizeof values)}}}};
             return GltfBuilder::Primitive(positions);
         }),
         {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 2, 0}},
         {0, 1, 2}},
        {"sparse over zeros",
         single([&](GltfBuilder& b) {
             // There is no bufferView behind this accessor, so its three elements start as zeros
             // and the sparse part replaces only vertex 2.
             const int positions = b.Accessor(-1, kFloat, "VEC3", 3);
             const std::uint8_t which[] = {2};
             const vec3 values[] = {{0, 0, 5}};
             b.doc["accessors"][positions]["sparse"] = {
                 {"count", 1},
                 {"indices", {{"bufferView", b.View(which, sizeof which)}, {"componentType", kU8}}},
                 {"values", {{"bufferView", b.View(values, sizeof values)}}}};
             return GltfBuilder::Primitive(positions);
         }),
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 5}},
         {0, 1, 2}},
    };
    testing_support::TempDir dir;
    for (const auto& c : cases) {
        const auto file = dir.Write(std::string(c.label) + ".gltf", c.file.Text());
        ExpectMesh(LoadModel(file), c.positions, c.indices, c.label);
    }
}

// Each block checks one rule for choosing nodes and composing transforms. Positions are expected
// in world space, and each drawn node adds its own copy of the mesh's vertices with its indices
// shifted by the vertices before it.
TEST(ModelLoader, DrawsTheSceneNodesWithTheirTransforms) {
    testing_support::TempDir dir;
    {
        // Parent: move by x+1, scale 2. Child: quarter turn about z. A second
        // root draws the same mesh through a matrix that moves it by z+5.
        GltfBuilder b = Quad();
        // Drops the node that Quad() made, so the nodes below are numbered from 0. The scene that
        // named it is replaced by the Scene() call further down.
        b.doc["nodes"] = json::array();
        const double s = std::sqrt(0.5);
        // Quaternions are stored as x, y, z, w, so sin 45° and cos 45° in the last two places make
        // a 90° turn that maps (x, y) to (-y, x). Corner (1, 0) turns to (0, 1), is scaled to (0,
        // 2) and moved to (1, 2), the second expected position.
        const int child = b.Node({{"mesh", 0}, {"rotation", {0, 0, s, s}}});
        const int parent = b.Node({{"children", {child}}, {"translation", {1, 0, 0}}, {"scale", {2, 2, 2}}});
        // glTF matrices are column-major, so the translation sits in elements 12 to 14.
        const int moved = b.Node({{"mesh", 0}, {"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}}});
        b.Scene({parent, moved});
        const auto result = LoadModel(dir.Write("nodes.gltf", b.Text()));
        // The second root's indices start at 4, after the four vertices drawn under the parent.
        ExpectMesh(result, {{1, 0, 0}, {1, 2, 0}, {-1, 2, 0}, {-1, 0, 0}, {0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}},
                   {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, "hierarchy");
        EXPECT_EQ(result.mesh->name, "quad");
    }
    {
        // The default scene is drawn, not scene 0.
        GltfBuilder b = Quad();
        b.AddMesh({GltfBuilder::Primitive(b.Positions({{0, 0, 3}, {1, 0, 3}, {0, 1, 3}}))});
        const int other = b.Node({{"mesh", 1}});
        b.doc["scenes"].push_back({{"nodes", {other}}});
        b.doc["scene"] = 1;
        ExpectMesh(LoadModel(dir.Write("scene.gltf", b.Text())), {{0, 0, 3}, {1, 0, 3}, {0, 1, 3}}, {0, 1, 2},
                   "default scene");
    }
    {
        // Without scenes every root node is drawn, in node order, children first after their parent.
        GltfBuilder b = Quad();
        b.doc.erase("scenes");
        b.doc.erase("scene");
        b.AddMesh({GltfBuilder::Primitive(b.Positions({{0, 0, 3}, {1, 0, 3}, {0, 1, 3}}))}, "tri");
        // Node 0 is a child of node 1, so the roots are nodes 1 and 2 and node 0 must not be drawn
        // a second time on its own. The triangle at z = 3 is lifted by its parent to z = 4; the
        // quad follows with its indices shifted by 3.
        b.doc["nodes"] = json::array({{{"mesh", 1}}, {{"children", {0}}, {"translation", {0, 0, 1}}}, {{"mesh", 0}}});
        const auto result = LoadModel(dir.Write("roots.gltf", b.Text()));
        ExpectMesh(result, {{0, 0, 4}, {1, 0, 4}, {0, 1, 4}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                   {0, 1, 2, 3, 4, 5, 3, 5, 6}, "root nodes");
        // The name comes from the mesh drawn first, not from the first entry in the mesh list,
        // which is "quad".
        EXPECT_EQ(result.mesh->name, "tri");
    }
    {
        // Lines are skipped with a warning; the triangles are kept.
        GltfBuilder b;
        const int positions = b.Positions(kQuad);
        // Mode 1 is a list of separate lines. Both primitives use the same positions, and the
        // expected result holds them once, so the skipped one must not leave a copy of its
        // vertices behind.
        b.AddMesh({GltfBuilder::Primitive(positions, b.IndexList({0, 1, 1, 2}, kU16), 1),
                   GltfBuilder::Primitive(positions, b.IndexList({0, 1, 2}, kU16))});
        b.Scene({b.Node({{"mesh", 0}})});
        const auto file = dir.Write("lines.gltf", b.Text());
        const auto result = LoadModel(file);
        ExpectMesh(result, kQuad, {0, 1, 2}, "lines");
        ASSERT_EQ(result.warnings.size(), 1u);
        EXPECT_NE(result.warnings[0].find("skipped 1 point or line"), std::string::npos) << result.warnings[0];
        EXPECT_NE(result.warnings[0].find(file.string()), std::string::npos);
        EXPECT_EQ(result.mesh->name, "lines") << "a mesh without a name is named after its file";
    }
    {
        // A buffer in its own file next to the document; upper-case extension.
        GltfBuilder b = Quad();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the model that refers to it is loaded.
        std::ofstream(dir / "quad data.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(b.buffer.data()), static_cast<std::streamsize>(b.buffer.size()));
        // The URI is percent-encoded while the file name holds a real space, so the loader has to
        // decode it before opening the file.
        b.doc["buffers"] = json::array({{{"byteLength", b.buffer.size()}, {"uri", "quad%20data.bin"}}});
        ExpectMesh(LoadModel(dir.Write("EXTERNAL.GLTF", b.Text())), kQuad, {0, 1, 2, 0, 2, 3}, "external buffer");
    }
}

// Each row edits a fresh quad, so its fault is the only one in the document. The checks require a
// failed result without a mesh and a message that has the path first and then the detail.
TEST(ModelLoader, ReportsEveryFaultByFileWithoutAMesh) {
    using Edit = std::function<void(GltfBuilder&)>;
    // Replaces the whole builder, because an index list of another length needs its own data, view
    // and accessor rather than an edit of the quad's.
    auto indexData = [](GltfBuilder& b, const Indices& indices) {
        b = GltfBuilder();
        const int positions = b.Positions(kQuad);
        b.AddMesh({GltfBuilder::Primitive(positions, b.IndexList(indices, kU16))});
        b.Scene({b.Node({{"mesh", 0}})});
    };
    const struct {
        const char* label;
        Edit edit;
        const char* expected;
    } cases[] = {
        {"JSON syntax", [](GltfBuilder& b) { b.raw = "{\"asset\": {\"version\": "; }, ""},
        {"no asset version", [](GltfBuilder& b) { b.doc.erase("asset"); }, "asset"},
        {"missing buffer file",
         [](GltfBuilder& b) {
             // The byteLength matches the quad's real 60 bytes, so only the absent file can be at
             // fault.
             b.doc["buffers"] = json::array({{{"byteLength", 60}, {"uri", "gone.bin"}}});
         },
         "gone.bin"},
        {"bufferView past its buffer", [](GltfBuilder& b) { b.doc["bufferViews"][1]["byteLength"] = 100; },
         "runs past the end of buffer 0"},
        {"accessor past its bufferView", [](GltfBuilder& b) { b.doc["accessors"][0]["count"] = 5; },
         "run past the end of bufferView 0"},
        {"accessor offset past its bufferView", [](GltfBuilder& b) { b.doc["accessors"][1]["byteOffset"] = 2; },
         "run past the end of bufferView 1"},
        {"stride smaller than an element", [](GltfBuilder& b) { b.doc["bufferViews"][0]["byteStride"] = 8; },
         "byteStride 8 is smaller"},
        {"index out of range",
         [&](GltfBuilder& b) {
             // The quad has vertices 0 to 3, so 9 is out of range although it fits the 16-bit
             // type.
             indexData(b, {0, 1, 9});
         },
         "index 9 names no vertex"},
        {"positions not VEC3", [](GltfBuilder& b) { b.doc["accessors"][0]["type"] = "VEC2"; }, "float VEC3"},
        {"float indices", [](GltfBuilder& b) { b.doc["accessors"][1]["componentType"] = kFloat; },
         "unsigned byte, short or int"},
        {"no POSITION",
         [](GltfBuilder& b) {
             b.doc["meshes"][0]["primitives"][0]["attributes"] = {{"NORMAL", 0}};
         },
         "no POSITION"},
        {"only lines", [](GltfBuilder& b) { b.doc["meshes"][0]["primitives"][0]["mode"] = 1; }, "no triangles"},
        {"too few indices",
         [&](GltfBuilder& b) {
             // Two indices cannot form a triangle, so the mesh ends up with none.
             indexData(b, {0, 1});
         },
         "no triangles"},
        {"unknown mode", [](GltfBuilder& b) { b.doc["meshes"][0]["primitives"][0]["mode"] = 9; }, "unknown mode 9"},
        {"nothing drawn", [](GltfBuilder& b) { b.doc["scenes"][0]["nodes"] = json::array(); }, "empty mesh"},
        {"node cycle",
         [](GltfBuilder& b) {
             // The scene starts at node 0, which leads to node 1 and back to node 0. A walk that
             // did not notice the repeat would not end.
             b.doc["nodes"] = json::array({{{"mesh", 0}, {"children", {1}}}, {{"children", {0}}}});
         },
         "reached twice"},
        {"missing child", [](GltfBuilder& b) { b.doc["nodes"][0]["children"] = json::array({7}); },
         "node 7 does not exist"},
        {"missing mesh", [](GltfBuilder& b) { b.doc["nodes"][0]["mesh"] = 4; }, "mesh 4 does not exist"},
        {"missing default scene", [](GltfBuilder& b) { b.doc["scene"] = 3; }, "scene 3"},
        {"bad matrix",
         [](GltfBuilder& b) {
             b.doc["nodes"][0]["matrix"] = {1, 0, 0};
         },
         "not 16"},
        {"sparse index out of range",
         [](GltfBuilder& b) {
             // Four elements are numbered 0 to 3, so 4 is the first index past them.
             const std::uint8_t which[] = {4};
             const vec3 values[] = {{0, 0, 5}};
             // The views are made before the assignment and become 2 and 3, after the quad's own
             // two.
             const int indexView = b.View(which, 1), valueView = b.View(values, 12);
             b.doc["accessors"][0]["sparse"] = {{"count", 1},
                                                {"indices", {{"bufferView", indexView}, {"componentType", kU8}}},
                                                {"values", {{"bufferView", valueView}}}};
         },
         "sparse index 4 names no element"},
    };
    testing_support::TempDir dir;
    for (const auto& c : cases) {
        GltfBuilder b = Quad();
        c.edit(b);
        const auto file = dir.Write(std::string(c.label) + ".gltf", b.Text());
        const auto result = LoadModel(file);
        EXPECT_FALSE(result) << c.label;
        EXPECT_FALSE(result.mesh.has_value()) << c.label;
        // rfind with position 0 can match only at the start, so this is a "starts with" test that
        // does not search the rest of the message.
        EXPECT_EQ(result.error.rfind(file.string() + ": ", 0), 0u) << c.label << ": " << result.error;
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << c.label << ": " << result.error;
        // The prefix is the path plus two characters, so a message must say something after it,
        // also in rows whose expected text is not specific.
        EXPECT_GT(result.error.size(), file.string().size() + 2) << c.label;
    }

    // Non-finite positions, through the bytes.
    {
        GltfBuilder b;
        // NaN has no JSON form, but it survives in the binary buffer, where the builder copies the
        // floats byte for byte.
        const int positions = b.Positions({{0, 0, 0}, {1, 0, 0}, {0, std::numeric_limits<float>::quiet_NaN(), 0}});
        b.AddMesh({GltfBuilder::Primitive(positions)});
        b.Scene({b.Node({{"mesh", 0}})});
        const auto result = LoadModel(dir.Write("nan.gltf", b.Text()));
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find("vertex 2 has a NaN or infinite coordinate"), std::string::npos) << result.error;
    }
    // A GLB that is not one.
    {
        // The first four bytes are the right magic, so the file gets past a check of the signature
        // and has to be refused by what follows.
        const auto result = LoadModel(dir.Write("fake.glb", "glTF but not really"));
        EXPECT_FALSE(result);
        EXPECT_EQ(result.error.rfind((dir / "fake.glb").string(), 0), 0u) << result.error;
    }
}

// OBJ indices count from 1 over the vertices of the whole file, not of one object. Negative ones
// count back from the latest vertex: with five vertices read, -1, -4 and -3 become 4, 1 and 2. The
// material library does not exist and the line element adds no triangle, yet the load succeeds.
TEST(ModelLoader, ReadsObjShapesOverTheSharedVertexList) {
    testing_support::TempDir dir;
    const auto file = dir.Write("shapes.OBJ", "mtllib missing.mtl\n"
                                              "o first\n"
                                              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                                              "vn 0 0 1\n"
                                              "f 1//1 2//1 3//1\n"
                                              "f 1 3 4\n"
                                              "l 1 2\n"
                                              "o second\n"
                                              "v 0 0 1\n"
                                              "f -1 -4 -3\n");
    const auto result = LoadModel(file);
    ExpectMesh(result, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2, 0, 2, 3, 4, 1, 2}, "obj");
    // The name is the file's stem; the object names "first" and "second" are not used.
    EXPECT_EQ(result.mesh->name, "shapes");

    const auto quad = LoadModel(dir.Write("quad.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n"));
    ASSERT_TRUE(quad) << quad.error;
    EXPECT_EQ(quad.mesh->TriangleCount(), 2u);
    // Sums the cross products of both triangles. Each half of the unit square gives z = 1, so 2 is
    // expected whichever diagonal is chosen, while opposite windings would cancel to 0.
    glm::vec3 normal(0);
    for (std::size_t t = 0; t < 2; ++t) {
        const auto& p = quad.mesh->positions;
        const auto* i = &quad.mesh->indices[3 * t];
        normal += glm::cross(p[i[1]] - p[i[0]], p[i[2]] - p[i[0]]);
    }
    EXPECT_NEAR(normal.z, 2.0f, 1e-6f) << "both halves keep the face's winding and cover it";

    // The number in a message is the one written in the file: "f 1 2 9" is reported as vertex 9,
    // not as the zero-based 8. The value 1e60 is valid text but beyond the range of float, so it
    // has to be caught after conversion.
    const struct {
        const char* label;
        const char* text;
        const char* expected;
    } faults[] = {
        {"empty", "", "empty mesh"},
        {"no faces", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\n", "no triangles"},
        {"face past the vertices", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", "vertex 9"},
        {"huge coordinate", "v 0 0 0\nv 1e60 0 0\nv 0 1 0\nf 1 2 3\n", "NaN or infinite"},
    };
    for (const auto& f : faults) {
        const auto path = dir.Write(std::string(f.label) + ".obj", f.text);
        const auto bad = LoadModel(path);
        EXPECT_FALSE(bad) << f.label;
        EXPECT_EQ(bad.error.rfind(path.string() + ": ", 0), 0u) << f.label << ": " << bad.error;
        EXPECT_NE(bad.error.find(f.expected), std::string::npos) << f.label << ": " << bad.error;
    }
}

// The file without an extension is never created, yet the extension is what has to be reported, so
// the name is judged before the file is looked up. The .fbx file does exist, which leaves its
// extension as the only reason to refuse it.
TEST(ModelLoader, ReportsFilesItCannotUse) {
    testing_support::TempDir dir;
    dir.Write("model.fbx", "whatever");
    std::filesystem::create_directories(dir / "folder.gltf");
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"absent.gltf", "no such file"},
        {"absent.obj", "no such file"},
        {"model.fbx", "unknown model file extension '.fbx'"},
        {"no_extension", "unknown model file extension"},
        {"folder.gltf", "is a directory"},
    };
    for (const auto& c : cases) {
        const auto result = LoadModel(dir / c.name);
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(result.error.rfind((dir / c.name).string() + ": ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << c.name << ": " << result.error;
    }
}

// Saves a mesh and loads it again through the text and the binary form. Positions are compared as
// raw bytes, so a change in the last bit of a float fails, which a tolerance would hide.
TEST(ModelLoader, SavedGltfLoadsBackExactly) {
    testing_support::TempDir dir;
    Mesh mesh = eng::MakeClosedMesh(1000, 9);
    mesh.name = "gem";
    for (const char* name : {"gem.gltf", "gem.glb", "GEM.GLB"}) {
        std::string error;
        ASSERT_TRUE(eng::SaveGltf(mesh, dir / name, &error)) << error;
        const auto loaded = LoadModel(dir / name);
        ASSERT_TRUE(loaded) << loaded.error;
        // Equal sizes are a precondition of the memcmp below, which reads as many bytes from both
        // arrays.
        ASSERT_EQ(loaded.mesh->positions.size(), mesh.positions.size());
        EXPECT_EQ(
            std::memcmp(loaded.mesh->positions.data(), mesh.positions.data(), mesh.positions.size() * sizeof(vec3)), 0)
            << name;
        EXPECT_EQ(loaded.mesh->indices, mesh.indices) << name;
        EXPECT_EQ(loaded.mesh->name, "gem") << name;
        // The streamed text is evaluated only when the check fails, so front() is reached only if
        // there is a warning.
        EXPECT_TRUE(loaded.warnings.empty()) << loaded.warnings.front();
    }
    std::ifstream text(dir / "gem.gltf");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. The variable hides the json type for plain uses of the name, but a name before
    // :: is looked up among types and namespaces only, so json::parse below still finds the class.
    const std::string json((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    EXPECT_NE(json.find("data:application/octet-stream;base64,"), std::string::npos) << "the buffer is embedded";
    EXPECT_EQ(json::parse(json)["asset"]["version"], "2.0");
    // The empty braces become a default-constructed iterator, which marks the end of a directory.
    // Where file names are case-sensitive, gem.glb and GEM.GLB are two files, so the three saves
    // leave exactly three entries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3) << "no side files";
}

// A refused save returns false, explains itself with the target path first, and leaves no file at
// that path.
TEST(ModelLoader, SaveGltfRefusesUnfitMeshesAndPaths) {
    testing_support::TempDir dir;
    Mesh noVertices;
    Mesh partial = eng::MakeCube();
    // Removing one index leaves a count that is not a multiple of 3.
    partial.indices.pop_back();
    Mesh outOfRange = eng::MakeCube();
    outOfRange.indices[4] = 8;
    Mesh nan = eng::MakeCube();
    nan.positions[2].y = std::numeric_limits<float>::infinity();
    const struct {
        const char* label;
        // A reference member, so rows can name the meshes above. The cubes made in place live as
        // long as the table because aggregate initialization with braces extends their lifetime;
        // giving this struct a constructor would end that.
        const Mesh& mesh;
        std::filesystem::path path;
        const char* expected;
    } cases[] = {
        {"no vertices", noVertices, dir / "a.gltf", "empty mesh"},
        {"partial triangle", partial, dir / "b.gltf", "whole triangles"},
        {"index out of range", outOfRange, dir / "c.gltf", "index 8 names no vertex"},
        {"infinite position", nan, dir / "d.glb", "NaN or infinite"},
        {"not glTF", eng::MakeCube(), dir / "e.obj", "unknown glTF file extension"},
        {"no such folder", eng::MakeCube(), dir / "missing" / "f.gltf", "cannot be written"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(eng::SaveGltf(c.mesh, c.path, &error)) << c.label;
        EXPECT_EQ(error.rfind(c.path.string() + ": ", 0), 0u) << c.label << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.label << ": " << error;
        EXPECT_FALSE(std::filesystem::exists(c.path)) << c.label;
    }
    EXPECT_FALSE(eng::SaveGltf(noVertices, dir / "g.gltf")) << "the error text is optional";
}

} // namespace

namespace {

// Returns valid JSON made of empty arrays inside each other: a depth of 2 gives "[[]]".
std::string Nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

// A binary glTF around `json`, with the given header version.
std::string Glb(std::string json, std::uint32_t version = 2) {
    while (json.size() % 4 != 0) json += ' ';
    // Layout: magic, version and total length take 12 bytes, the chunk's length and type another
    // 8, which makes the 20 added to the text size. The text was padded with spaces first, because
    // chunks have to end on a multiple of 4 and spaces do not change JSON.
    std::string out = "glTF";
    auto put = [&](std::uint32_t v) {
        for (int b = 0; b < 4; ++b) out += static_cast<char>((v >> (8 * b)) & 0xFF);
    };
    put(version);
    put(static_cast<std::uint32_t>(20 + json.size()));
    put(static_cast<std::uint32_t>(json.size()));
    // In version 2 this field is the chunk type for JSON. In version 1 the same place holds the
    // content format, where 0 means JSON.
    put(version == 1 ? 0 : 0x4E4F534A);
    return out + json;
}

// Widens ASCII text to little-endian UTF-16 by adding a NUL after each character, optionally
// behind a byte order mark.
std::string Utf16(const std::string& text, bool bom) {
    std::string out = bom ? "\xFF\xFE" : "";
    // The braces make this an append of exactly two characters, so the NUL is kept; appended as a
    // C string it would end the text instead.
    for (char c : text) out += {c, '\0'};
    return out;
}

const char* kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

} // namespace

TEST(ModelLoader, RefusesFilesItCannotReadWithTheReasonAndTheFix) {
    testing_support::TempDir dir;
    // Far beyond the 64 levels the messages name, so a parser that recursed once per level would
    // be put under real strain before it could answer.
    const std::string deep = Nested(15'000);
    GltfBuilder deepNode = Quad();
    deepNode.doc["nodes"][0]["extensions"] = {{"VENDOR_deep", "@"}};
    std::string deepNodeText = deepNode.Text();
    // Swaps the three characters of the quoted placeholder for the brackets in the finished text.
    // The JSON object itself stays shallow, so writing it out does not recurse through 15,000
    // levels. The placeholder occurs once, since '@' is not a Base64 digit.
    deepNodeText.replace(deepNodeText.find("\"@\""), 3, deep);
    GltfBuilder draco = Quad();
    // The first extension is one that the loader accepts, as the next test shows, so the message
    // has to name the second rather than just the first in the list.
    draco.doc["extensionsRequired"] = {"KHR_materials_unlit", "KHR_draco_mesh_compression"};
    draco.doc["extensionsUsed"] = draco.doc["extensionsRequired"];
    const std::string version1 = R"({"asset": {"version": "1.0"}, "meshes": {"box": {"primitives": []}}})";
    std::string bigObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf";
    // One face with 1,000,003 corners, cycling through three vertices. A polygon of n corners
    // gives n - 2 triangles, so this makes 1,000,001, one over the limit.
    for (int k = 0; k < 1'000'003; ++k) bigObj += k % 3 == 0 ? " 1" : k % 3 == 1 ? " 2" : " 3";
    GltfBuilder bigGltf; // three million zero positions, claimed in a few bytes
    const std::uint32_t pad = 0;
    // Only gives the document a buffer that is not empty; the accessor below has no bufferView and
    // does not refer to it.
    bigGltf.View(&pad, sizeof pad);
    // 3,000,003 vertices without indices make 1,000,001 triangles. Stored in full, the positions
    // would take about 36 MB, so the limit has to hold for counts that the file size does not
    // reveal.
    bigGltf.AddMesh({GltfBuilder::Primitive(bigGltf.Accessor(-1, kFloat, "VEC3", 3'000'003))});
    bigGltf.Scene({bigGltf.Node({{"mesh", 0}})});
    GltfBuilder folderBuffer = Quad();
    folderBuffer.doc["buffers"] = json::array({{{"byteLength", 60}, {"uri", "folder.bin"}}});
    std::filesystem::create_directories(dir / "folder.bin");
    GltfBuilder pipeBuffer = Quad();
    pipeBuffer.doc["buffers"] = json::array({{{"byteLength", 60}, {"uri", "pipe.bin"}}});
    // Opening a pipe for reading blocks until something writes to it. The loader therefore has to
    // look at the file type before opening, for buffers as well as for models; otherwise this test
    // hangs instead of failing.
    ASSERT_EQ(::mkfifo((dir / "pipe.bin").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe.gltf").c_str(), 0600), 0);

    // A binary chunk that claims 52 bytes where the file holds 8 of them.
    const std::string minimal = R"({"asset": {"version": "2.0"}})";
    // The JSON text has 29 characters, padded to 32, so the file built by Glb() is 52 bytes long
    // and the extra chunk starts at byte 52. The explicit length of 8 keeps the NUL bytes of the
    // chunk header.
    std::string longChunk = Glb(minimal) + std::string("\x34\0\0\0BIN\0", 8) + std::string(8, '\0');
    // Rewrites the total length in the header, bytes 8 to 11, to the real 68 bytes. Without this
    // the outer length would not match the file, and the chunk's own length would not be the only
    // fault.
    for (int b = 0; b < 4; ++b) longChunk[std::size_t(8 + b)] = static_cast<char>((longChunk.size() >> (8 * b)) & 0xFF);
    const struct {
        const char* name;
        std::string content; // not written when empty: the file is made above
        const char* expected;
    } cases[] = {
        {"deep extras.gltf", R"({"asset": {"version": "2.0"}, "extras": )" + deep + "}", "nests deeper than 64 levels"},
        {"deep extensions.gltf", deepNodeText, "nests deeper than 64 levels"},
        {"deep.glb", Glb(R"({"asset": {"version": "2.0"}, "extras": )" + deep + "}"), "nests deeper than 64 levels"},
        {"version 1.gltf", version1, "glTF 1.0, which is not supported: convert it to glTF 2.0"},
        {"version 1.glb", Glb(version1, 1), "glTF 1.0 binary, which is not supported: convert it to glTF 2.0"},
        {"short.glb", Glb(minimal).substr(0, 30), "is cut short: its header gives 52 bytes, the file holds 30"},
        {"long chunk.glb", longChunk, "is damaged: its chunk at byte 52 runs past the end of the file"},
        {"compressed.gltf", draco.Text(),
         "requires the glTF extension KHR_draco_mesh_compression, which is not supported"},
        {"utf16 bom.obj", Utf16(kTriangleObj, true), "UTF-16 text: save it as UTF-8 or ASCII"},
        {"utf16.obj", Utf16(kTriangleObj, false), "NUL bytes (UTF-16 text, or not text at all)"},
        {"folder buffer.gltf", folderBuffer.Text(), "is a directory"},
        {"pipe buffer.gltf", pipeBuffer.Text(), "not a regular file"},
        {"pipe.gltf", "", "not a regular file"},
        {"big.obj", bigObj, "has 1000001 triangles; models over 1000000 triangles are refused"},
        {"big.gltf", bigGltf.Text(), "models over 1000000 triangles are refused"},
    };
    for (const auto& c : cases) {
        // A row without content names something created above, here the pipe, and writing it would
        // replace or block on what the test needs.
        const auto file = c.content.empty() ? dir / c.name : dir.Write(c.name, c.content);
        const auto result = LoadModel(file);
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(result.error.rfind(file.string() + ": ", 0), 0u) << c.name << ": " << result.error;
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << c.name << ": " << result.error;
    }
}

// The counterpart to the refusals: each of these inputs resembles a refused one but has to load
// with at least one triangle and without a warning.
TEST(ModelLoader, ReadsWhatOnlyLooksUnusual) {
    testing_support::TempDir dir;
    // Brackets inside strings are not nesting; material-only extensions do
    // not change the geometry; the material library is never opened, so a
    // pipe in its place cannot block the load.
    GltfBuilder bracketName = Quad();
    // One hundred brackets would be over the 64-level limit if the depth check counted characters
    // without following quoted strings.
    bracketName.doc["meshes"][0]["name"] = Nested(100);
    GltfBuilder unlit = Quad();
    unlit.doc["extensionsRequired"] = {"KHR_materials_unlit", "KHR_texture_transform"};
    unlit.doc["extensionsUsed"] = unlit.doc["extensionsRequired"];
    ASSERT_EQ(::mkfifo((dir / "pipe.mtl").c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"brackets.gltf", bracketName.Text()},
        {"unlit.gltf", unlit.Text()},
        {"unlit.glb", Glb(unlit.Text())},
        {"bom.obj", std::string("\xEF\xBB\xBF") + kTriangleObj},
        {"materials.obj", std::string("mtllib pipe.mtl\nusemtl red\n") + kTriangleObj},
    };
    for (const auto& c : cases) {
        const auto result = LoadModel(dir.Write(c.name, c.content));
        ASSERT_TRUE(result) << c.name << ": " << result.error;
        EXPECT_GE(result.mesh->TriangleCount(), 1u) << c.name;
        // Reports every warning as its own failure, so the output shows the text of all of them.
        for (const std::string& warning : result.warnings) ADD_FAILURE() << c.name << " warns: " << warning;
    }
}

TEST(ModelLoader, ObjPolygonsBecomeTrianglesThatCoverThem) {
    // A 66-corner star: every corner in some triangle, n - 2 triangles, the
    // star's area exactly (a fan over a concave polygon overlaps itself).
    std::string text;
    // Both areas are summed in double, so the rounding of 64 small terms stays far below the
    // tolerance.
    double area = 0;
    const int corners = 66;
    std::vector<vec3> points;
    for (int k = 0; k < corners; ++k) {
        // Even corners lie at radius 1 and odd ones at 0.4, which makes every odd corner a notch.
        // The angle grows with k, so the outline runs counter-clockwise and its triangles should
        // face +z.
        const float a = static_cast<float>(k) * 6.2831853f / corners, r = k % 2 == 0 ? 1.0f : 0.4f;
        points.push_back({r * std::cos(a), r * std::sin(a), 0});
        text += "v " + std::to_string(points.back().x) + " " + std::to_string(points.back().y) + " 0\n";
    }
    text += "f";
    for (int k = 1; k <= corners; ++k) text += " " + std::to_string(k);
    testing_support::TempDir dir;
    const auto result = LoadModel(dir.Write("star.obj", text + "\n"));
    ASSERT_TRUE(result) << result.error;
    const Mesh& mesh = *result.mesh;
    for (std::size_t k = 0; k < points.size(); ++k) {
        // The outline is taken from the loaded positions, not from `points`, because the text
        // holds only six decimals and both areas should be measured on the same rounded corners.
        // This relies on the loader keeping the vertices in file order.
        const vec3 p = mesh.positions[k], q = mesh.positions[(k + 1) % points.size()];
        // Shoelace formula: each edge adds half the cross product of its ends, and the sum over
        // the closed outline is its signed area.
        area += 0.5 * (static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y);
    }
    EXPECT_EQ(mesh.TriangleCount(), 64u);
    // Counts how often each vertex is used; a zero means that a corner was cut off.
    std::vector<int> uses(mesh.VertexCount(), 0);
    double covered = 0;
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const std::uint32_t* i = &mesh.indices[3 * t];
        for (int k = 0; k < 3; ++k) ++uses[i[k]];
        const vec3 n =
            glm::cross(mesh.positions[i[1]] - mesh.positions[i[0]], mesh.positions[i[2]] - mesh.positions[i[0]]);
        EXPECT_GT(n.z, 0) << "triangle " << t << " winds against the face";
        // The cross product is twice the triangle's area. Overlapping triangles or ones that reach
        // outside the star would push this sum above the outline's area, and gaps would keep it
        // below.
        covered += std::abs(n.z) / 2;
    }
    EXPECT_EQ(std::count(uses.begin(), uses.end(), 0), 0) << "corners left out";
    EXPECT_NEAR(covered, area, 1e-5);
}

// The path passed along is only a label: nothing exists at that place, yet the OBJ mesh takes its
// name from the stem, "memory".
TEST(ModelLoader, LoadsFromMemoryWithoutTouchingFiles) {
    GltfBuilder quad = Quad();
    const auto text = LoadModelFromMemory(quad.Text(), eng::ModelFormat::Gltf, "in/memory.gltf");
    ExpectMesh(text, kQuad, {0, 1, 2, 0, 2, 3}, "gltf");
    EXPECT_EQ(text.mesh->name, "quad");
    const auto obj = LoadModelFromMemory(kTriangleObj, eng::ModelFormat::Obj, "in/memory.obj");
    ASSERT_TRUE(obj) << obj.error;
    EXPECT_EQ(obj.mesh->name, "memory");

    // The same quad with its data moved to an external file has to be refused, because a load from
    // memory does not open the files a document refers to.
    quad.doc["buffers"] = json::array({{{"byteLength", 60}, {"uri", "quad.bin"}}});
    const auto external = LoadModelFromMemory(quad.Text(), eng::ModelFormat::Gltf, "in/memory.gltf");
    EXPECT_FALSE(external);
    EXPECT_NE(external.error.find("not read when a model is loaded from memory"), std::string::npos) << external.error;
}
