/*
 * Turns glTF, GLB and OBJ bytes into one triangle mesh in model space, and writes a mesh back as
 * glTF. Both loading entry points meet in Load, which picks a parser, turns exceptions into error
 * text and puts the model's name before each message. glTF input passes checks on the raw bytes
 * before tinygltf parses it, and GltfReader then walks the nodes and copies out geometry; OBJ
 * input is collected through callbacks and triangulated afterwards. Size limits are applied before
 * the final mesh is built. Helpers may leave a half-filled mesh on failure, which Load drops.
 */
#include "engine/mesh/ModelLoader.h"

#include "engine/mesh/Triangulate.h"

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>
#include <tiny_obj_loader.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <limits>
#include <span>
#include <sstream>
#include <streambuf>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {
namespace {

namespace fs = std::filesystem;

// The cast to unsigned char matters: tolower is undefined for the negative values a plain char can
// take with non-ASCII bytes.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Used on the parsers' messages, where text of nothing but white space must count as no message
// and trailing newlines must not reach the caller.
std::string Trim(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}

bool Finite(const glm::vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// a * b + c, false on overflow.
bool MulAdd(std::size_t a, std::size_t b, std::size_t c, std::size_t& out) {
    // `out` means something only when the result is true, since an overflowing addition still
    // stores its wrapped sum. With a = 1 this is a plain checked sum, which is how ViewBytes uses
    // it for offset plus length.
    std::size_t product = 0;
    return !__builtin_mul_overflow(a, b, &product) && !__builtin_add_overflow(product, c, &out);
}

// Accessors without a buffer view hold zeros; a file could claim any count.
constexpr std::size_t kMaxUnbackedElements = std::size_t{1} << 26;

// Bytes per component. 0 marks an unknown type, which ReadAccessor turns into an error before the
// size is used in any arithmetic.
int ComponentSize(int componentType) {
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    case TINYGLTF_COMPONENT_TYPE_DOUBLE: return 8;
    default: return 0;
    }
}

// Components per element, 0 for an unknown type. Together with ComponentSize it gives the packed
// element size: a float VEC3 is 4 * 3 = 12 bytes.
int ComponentCount(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    case TINYGLTF_TYPE_MAT2: return 4;
    case TINYGLTF_TYPE_MAT3: return 9;
    case TINYGLTF_TYPE_MAT4: return 16;
    default: return 0;
    }
}

// Reads an index of 1, 2 or 4 bytes in the machine's byte order. Any size other than 1 or 2 reads
// four bytes, so callers must first limit the component type to the unsigned ones. memcpy is used
// because an index may lie at an address not aligned for its type.
std::uint32_t ReadUnsigned(const unsigned char* at, int size) {
    if (size == 1) return *at;
    if (size == 2) {
        std::uint16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    std::uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// Turns a parsed glTF model into one mesh, checking every reference and
// every byte range before reading it.
class GltfReader {
public:
    // Keeps references only: the model and the warning list must outlive the reader.
    GltfReader(const tinygltf::Model& model, std::vector<std::string>& warnings)
        : m_model(model), m_warnings(warnings) {}

    // Appends to `mesh` and may leave it partly filled when it returns false. The skipped count is
    // turned into a warning before the emptiness checks, so a file of nothing but lines gives both
    // the warning and an error. Positions without indices also fail, for instance a primitive with
    // only two vertices.
    bool Read(Mesh& mesh, std::string& error) {
        if (!DrawScene(mesh)) {
            error = m_error;
            return false;
        }
        if (m_skipped > 0) m_warnings.push_back("skipped " + std::to_string(m_skipped) + " point or line primitives");
        if (mesh.positions.empty()) {
            error = m_skipped > 0 ? "no triangles: the drawn primitives are all points or lines"
                                  : "empty mesh: no node draws any vertices";
            return false;
        }
        if (mesh.indices.empty()) {
            error = m_skipped > 0 ? "no triangles: the drawn primitives are all points or lines"
                                  : "no triangles in the drawn primitives";
            return false;
        }
        return true;
    }

private:
    // A mesh drawn by a node, with the node's world transform.
    struct Draw {
        // Not negative, but possibly past the end of the model's meshes; DrawMesh checks that.
        int mesh;
        // Kept in double precision so that rounding builds up less through a chain of nested
        // nodes.
        glm::dmat4 transform;
    };

    // Returns false so that a check can record its message and leave in one statement. A later
    // call would overwrite the message, so callers must stop at the first failure.
    bool Fail(std::string message) {
        m_error = std::move(message);
        return false;
    }

    // Works in three stages: walk the nodes into a list of draws, check the total size of that
    // list, then build. Nothing is added to the mesh until the whole hierarchy has proved sound
    // and small enough.
    bool DrawScene(Mesh& mesh) {
        std::vector<int> roots;
        if (!m_model.scenes.empty()) {
            // A negative default scene means the file names none, and the first scene is drawn.
            int scene = m_model.defaultScene >= 0 ? m_model.defaultScene : 0;
            if (static_cast<std::size_t>(scene) >= m_model.scenes.size())
                return Fail("the default scene " + std::to_string(scene) + " does not exist");
            roots = m_model.scenes[static_cast<std::size_t>(scene)].nodes;
        } else {
            // Without scenes, the roots are the nodes that no other node lists as a child. Child
            // numbers out of range are passed over here and reported when the walk reaches them.
            // Nodes that form a closed loop have no root, so they are not drawn.
            std::vector<char> isChild(m_model.nodes.size(), 0);
            for (const tinygltf::Node& node : m_model.nodes)
                for (int child : node.children)
                    if (child >= 0 && static_cast<std::size_t>(child) < isChild.size())
                        isChild[static_cast<std::size_t>(child)] = 1;
            for (std::size_t n = 0; n < m_model.nodes.size(); ++n)
                if (!isChild[n]) roots.push_back(static_cast<int>(n));
        }

        // Depth first with an explicit stack: a file may nest deeply.
        struct Visit {
            int node;
            // Product of the transforms of the ancestors, the identity for a root.
            glm::dmat4 parent;
        };
        std::vector<Visit> stack;
        // Pushed in reverse because the last entry is popped first: roots {2, 5} go in as 5, 2 and
        // are visited as 2, 5. Children are pushed the same way, so vertices come out in the
        // file's order.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, glm::dmat4(1.0)});
        // One flag per node. It bounds the walk, as a node can be expanded only once, and it is
        // what ends a cycle.
        std::vector<char> visited(m_model.nodes.size(), 0);
        std::vector<Draw> draws;
        while (!stack.empty()) {
            const Visit visit = stack.back();
            stack.pop_back();
            if (visit.node < 0 || static_cast<std::size_t>(visit.node) >= m_model.nodes.size())
                return Fail("node " + std::to_string(visit.node) + " does not exist");
            // A shared child fails just like a cycle: if nodes 0 and 1 both list node 2, the
            // second visit to 2 stops the load.
            if (visited[static_cast<std::size_t>(visit.node)])
                return Fail("node " + std::to_string(visit.node) +
                            " is reached twice; the node hierarchy must be a tree");
            visited[static_cast<std::size_t>(visit.node)] = 1;
            const tinygltf::Node& node = m_model.nodes[static_cast<std::size_t>(visit.node)];
            glm::dmat4 world;
            if (!LocalTransform(node, visit.node, world)) return false;
            // The local transform acts on a point first and the parent's after it, hence the
            // parent on the left.
            world = visit.parent * world;
            // A negative mesh number marks a node that only groups or places its children.
            if (node.mesh >= 0) draws.push_back({node.mesh, world});
            for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back({*it, world});
        }
        // Must come before DrawMesh: a small file can draw one large mesh from many nodes, and the
        // total is known only from the complete list.
        if (!CheckSize(draws)) return false;
        for (const Draw& draw : draws)
            if (!DrawMesh(draw.mesh, draw.transform, mesh)) return false;
        return true;
    }

    // Counts what the drawn meshes would make, from the accessor counts,
    // before anything is read or built: a mesh drawn by many nodes counts
    // each time. Faults in the accessors are left to DrawPrimitive.
    bool CheckSize(const std::vector<Draw>& draws) {
        // Both totals stop at one past their limit, which is enough to tell that the limit was
        // exceeded. The messages therefore say "over" and give no exact count.
        std::size_t triangles = 0, vertices = 0;
        // A reference that does not exist counts as 0 here; reading the primitive later fails with
        // a message that says where it is.
        auto countOf = [&](int accessor) -> std::size_t {
            return accessor >= 0 && static_cast<std::size_t>(accessor) < m_model.accessors.size()
                       ? m_model.accessors[static_cast<std::size_t>(accessor)].count
                       : 0;
        };
        for (const auto& draw : draws) {
            // DrawMesh names the missing mesh.
            if (static_cast<std::size_t>(draw.mesh) >= m_model.meshes.size()) continue;
            for (const tinygltf::Primitive& primitive :
                 m_model.meshes[static_cast<std::size_t>(draw.mesh)].primitives) {
                // The mode is read as in DrawPrimitive, and points and lines are left out as they
                // are there, so the count matches what will be built.
                const int mode = primitive.mode < 0 ? TINYGLTF_MODE_TRIANGLES : primitive.mode;
                if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
                    mode != TINYGLTF_MODE_TRIANGLE_FAN)
                    continue;
                const auto position = primitive.attributes.find("POSITION");
                const std::size_t vertexCount = position == primitive.attributes.end() ? 0 : countOf(position->second);
                // Without an index accessor each vertex is one corner.
                const std::size_t corners = primitive.indices >= 0 ? countOf(primitive.indices) : vertexCount;
                // A list of 7 corners makes 7 / 3 = 2 triangles; a strip or fan of 5 makes 5 - 2 =
                // 3. The test for 3 corners keeps the unsigned subtraction from wrapping.
                const std::size_t made =
                    mode == TINYGLTF_MODE_TRIANGLES ? corners / 3 : (corners >= 3 ? corners - 2 : 0);
                // Each count is capped before it is added, so an accessor that claims a huge count
                // cannot wrap the sum round to a small one. Vertices shared by several primitives
                // count once for each, because DrawPrimitive copies them each time.
                vertices = std::min(vertices + std::min(vertexCount, kMaxModelVertices + 1), kMaxModelVertices + 1);
                triangles = std::min(triangles + std::min(made, kMaxModelTriangles + 1), kMaxModelTriangles + 1);
            }
        }
        if (triangles > kMaxModelTriangles)
            return Fail("has over " + std::to_string(kMaxModelTriangles) +
                        " triangles in its drawn meshes; models over " + std::to_string(kMaxModelTriangles) +
                        " triangles are refused: simplify it");
        if (vertices > kMaxModelVertices)
            return Fail("has over " + std::to_string(kMaxModelVertices) +
                        " vertices in its drawn meshes; models over " + std::to_string(kMaxModelVertices) +
                        " vertices are refused: simplify it");
        return true;
    }

    // Builds the node's transform relative to its parent. A matrix, when present, is used alone
    // and translation, rotation and scale are not looked at. Absent parts keep their identity
    // values, so a node with none of them gives the identity. The lengths are checked first
    // because the glm helpers read a fixed number of values from the pointer.
    bool LocalTransform(const tinygltf::Node& node, int index, glm::dmat4& out) {
        const std::string where = "node " + std::to_string(index);
        if (!node.matrix.empty()) {
            if (node.matrix.size() != 16)
                return Fail(where + " has a matrix of " + std::to_string(node.matrix.size()) + " numbers, not 16");
            // Both glTF and make_mat4 order the 16 numbers column by column, so no transpose is
            // needed.
            out = glm::make_mat4(node.matrix.data());
            return true;
        }
        glm::dvec3 translation(0.0), scale(1.0);
        glm::dquat rotation(1.0, 0.0, 0.0, 0.0);
        if (!node.translation.empty()) {
            if (node.translation.size() != 3) return Fail(where + " has a translation that is not 3 numbers");
            translation = glm::make_vec3(node.translation.data());
        }
        if (!node.rotation.empty()) {
            if (node.rotation.size() != 4) return Fail(where + " has a rotation that is not 4 numbers");
            // glTF stores a quaternion as x, y, z, w, while this constructor takes w first.
            rotation = glm::dquat(node.rotation[3], node.rotation[0], node.rotation[1], node.rotation[2]);
        }
        if (!node.scale.empty()) {
            if (node.scale.size() != 3) return Fail(where + " has a scale that is not 3 numbers");
            scale = glm::make_vec3(node.scale.data());
        }
        glm::dmat4 m = glm::mat4_cast(rotation);
        // Scaling the columns of the rotation equals rotation times scale, so a point is scaled,
        // then rotated, then moved. With a quarter turn about z and scale.x = 2, column 0 goes
        // from (0, 1, 0) to (0, 2, 0).
        m[0] *= scale.x;
        m[1] *= scale.y;
        m[2] *= scale.z;
        m[3] = glm::dvec4(translation, 1.0);
        out = m;
        return true;
    }

    // Appends the primitives of one mesh under one transform. A mesh drawn by two nodes passes
    // here twice and its vertices are stored twice. The caller guarantees that the number is not
    // negative.
    bool DrawMesh(int meshIndex, const glm::dmat4& transform, Mesh& mesh) {
        if (static_cast<std::size_t>(meshIndex) >= m_model.meshes.size())
            return Fail("mesh " + std::to_string(meshIndex) + " does not exist");
        const tinygltf::Mesh& source = m_model.meshes[static_cast<std::size_t>(meshIndex)];
        // The first drawn mesh that has a name gives the result its name; when none has one, Load
        // falls back to the file's or caller's name.
        if (mesh.name.empty() && !source.name.empty()) mesh.name = source.name;
        for (std::size_t p = 0; p < source.primitives.size(); ++p) {
            // Context for each message below, such as "primitive 0 of mesh 2 'gem'".
            const std::string where = "primitive " + std::to_string(p) + " of mesh " + std::to_string(meshIndex) +
                                      (source.name.empty() ? "" : " '" + source.name + "'");
            if (!DrawPrimitive(source.primitives[p], where, transform, mesh)) return false;
        }
        return true;
    }

    // Appends one primitive's vertices and triangles. It reads the positions, then the corner
    // order, and only then touches the mesh; a bad coordinate can still leave some of the vertices
    // behind when it fails.
    bool DrawPrimitive(const tinygltf::Primitive& primitive, const std::string& where, const glm::dmat4& transform,
                       Mesh& mesh) {
        // A negative mode means the file gave none, for which glTF prescribes triangles.
        const int mode = primitive.mode < 0 ? TINYGLTF_MODE_TRIANGLES : primitive.mode;
        switch (mode) {
        case TINYGLTF_MODE_POINTS:
        case TINYGLTF_MODE_LINE:
        case TINYGLTF_MODE_LINE_LOOP:
        // Passed over rather than refused, before the accessors are looked at, so a faulty line
        // primitive does not stop the triangles around it from loading. Read reports the number.
        case TINYGLTF_MODE_LINE_STRIP: ++m_skipped; return true;
        case TINYGLTF_MODE_TRIANGLES:
        case TINYGLTF_MODE_TRIANGLE_STRIP:
        case TINYGLTF_MODE_TRIANGLE_FAN: break;
        default: return Fail(where + " has the unknown mode " + std::to_string(mode));
        }

        const auto position = primitive.attributes.find("POSITION");
        if (position == primitive.attributes.end()) return Fail(where + " has no POSITION attribute");
        const std::string positionsWhere = "the POSITION accessor of " + where;
        const tinygltf::Accessor* positions = AccessorAt(position->second, positionsWhere);
        if (!positions) return false;
        // This also fixes the element size at 12 bytes, which the vertex copy below depends on.
        if (positions->type != TINYGLTF_TYPE_VEC3 || positions->componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
            return Fail(positionsWhere + " must hold float VEC3 values");
        std::vector<unsigned char> bytes;
        if (!ReadAccessor(position->second, positionsWhere, bytes)) return false;
        const std::size_t vertexCount = positions->count;

        // The vertex number at each corner, counted within this primitive. Lists, strips and fans
        // are all cut into triangles from this one array, whether or not the file has indices.
        std::vector<std::uint32_t> order;
        if (primitive.indices >= 0) {
            const std::string indicesWhere = "the index accessor of " + where;
            const tinygltf::Accessor* indices = AccessorAt(primitive.indices, indicesWhere);
            if (!indices) return false;
            if (indices->type != TINYGLTF_TYPE_SCALAR ||
                (indices->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                 indices->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                 indices->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
                return Fail(indicesWhere + " must hold unsigned byte, short or int scalars");
            std::vector<unsigned char> indexBytes;
            if (!ReadAccessor(primitive.indices, indicesWhere, indexBytes)) return false;
            const int size = ComponentSize(indices->componentType);
            order.resize(indices->count);
            for (std::size_t k = 0; k < indices->count; ++k) {
                // ReadAccessor has removed any stride, so index k starts at byte k * size: with
                // 2-byte indices, index 5 is at byte 10.
                order[k] = ReadUnsigned(indexBytes.data() + k * static_cast<std::size_t>(size), size);
                // Checked against this primitive's vertices, not the whole mesh. A number that is
                // too large would otherwise refer to vertices of another primitive once the offset
                // is added.
                if (order[k] >= vertexCount)
                    return Fail(where + ": index " + std::to_string(order[k]) + " names no vertex (there are " +
                                std::to_string(vertexCount) + ")");
            }
        } else {
            if (vertexCount > std::numeric_limits<std::uint32_t>::max()) return Fail(where + " has too many vertices");
            // Vertices without indices are taken in stored order, corner k being vertex k.
            order.resize(vertexCount);
            for (std::size_t k = 0; k < vertexCount; ++k) order[k] = static_cast<std::uint32_t>(k);
        }

        // Earlier primitives have already filled this many positions, so this primitive's vertex 0
        // lands at `base`.
        const std::size_t base = mesh.positions.size();
        if (base + vertexCount > std::numeric_limits<std::uint32_t>::max())
            return Fail(where + " makes the model too large for 32-bit indices");
        // Multiplying by the identity would leave each position as it is, so that work and the
        // second check are skipped.
        const bool identity = transform == glm::dmat4(1.0);
        for (std::size_t v = 0; v < vertexCount; ++v) {
            glm::vec3 p;
            std::memcpy(&p[0], bytes.data() + v * 12, 12);
            if (!Finite(p))
                return Fail(positionsWhere + ": vertex " + std::to_string(v) + " has a NaN or infinite coordinate");
            if (!identity) {
                // Checked again because finite input can leave the range of a float: 1e30 scaled
                // by 1e10 is 1e40, beyond the largest float of about 3.4e38.
                p = glm::vec3(transform * glm::dvec4(glm::dvec3(p), 1.0));
                if (!Finite(p))
                    return Fail(where + ": vertex " + std::to_string(v) + " is not finite after its node transform");
            }
            mesh.positions.push_back(p);
        }

        // Fits in 32 bits because of the size check above, and so does the offset plus any vertex
        // number of this primitive.
        const auto offset = static_cast<std::uint32_t>(base);
        auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            mesh.indices.insert(mesh.indices.end(), {offset + a, offset + b, offset + c});
        };
        if (mode == TINYGLTF_MODE_TRIANGLES) {
            // Written as k + 2 < size because size - 2 would wrap for fewer than two corners. With
            // 7 corners it makes two triangles and the seventh goes into the warning.
            for (std::size_t k = 0; k + 2 < order.size(); k += 3) add(order[k], order[k + 1], order[k + 2]);
            if (order.size() % 3 != 0)
                m_warnings.push_back(where + ": ignored " + std::to_string(order.size() % 3) +
                                     " indices after the last whole triangle");
        } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
            // Every other triangle of a strip is flipped to keep the winding.
            for (std::size_t k = 0; k + 2 < order.size(); ++k) {
                // Corners 0, 1, 2, 3 make (0, 1, 2) and then (1, 3, 2); taken in order, the second
                // would face the other way.
                if (k % 2 == 0)
                    add(order[k], order[k + 1], order[k + 2]);
                else
                    add(order[k], order[k + 2], order[k + 1]);
            }
        } else {
            // Corner 0 is shared by the whole fan. Five corners make (1, 2, 0), (2, 3, 0) and (3,
            // 4, 0); putting the shared corner last does not change the winding.
            for (std::size_t k = 1; k + 1 < order.size(); ++k) add(order[k], order[k + 1], order[0]);
        }
        return true;
    }

    // Null after recording the failure, so callers only have to return false. The pointer leads
    // into the model and is not owned.
    const tinygltf::Accessor* AccessorAt(int index, const std::string& where) {
        if (index < 0 || static_cast<std::size_t>(index) >= m_model.accessors.size()) {
            Fail(where + " is accessor " + std::to_string(index) + ", which does not exist");
            return nullptr;
        }
        return &m_model.accessors[static_cast<std::size_t>(index)];
    }

    // The bytes of one buffer view, after checking that it lies in its buffer.
    bool ViewBytes(int viewIndex, const std::string& where, const unsigned char*& data, std::size_t& size) {
        if (viewIndex < 0 || static_cast<std::size_t>(viewIndex) >= m_model.bufferViews.size())
            return Fail(where + " names bufferView " + std::to_string(viewIndex) + ", which does not exist");
        const tinygltf::BufferView& view = m_model.bufferViews[static_cast<std::size_t>(viewIndex)];
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= m_model.buffers.size())
            return Fail("bufferView " + std::to_string(viewIndex) + " names buffer " + std::to_string(view.buffer) +
                        ", which does not exist");
        const std::vector<unsigned char>& buffer = m_model.buffers[static_cast<std::size_t>(view.buffer)].data;
        std::size_t end = 0;
        // The checked sum matters: an offset near the top of size_t plus the length could wrap to
        // a small end and pass the comparison.
        if (!MulAdd(1, view.byteOffset, view.byteLength, end) || end > buffer.size())
            return Fail("bufferView " + std::to_string(viewIndex) + " (bytes " + std::to_string(view.byteOffset) +
                        " to " + std::to_string(view.byteOffset + view.byteLength) + ") runs past the end of buffer " +
                        std::to_string(view.buffer) + " (" + std::to_string(buffer.size()) + " bytes)");
        // Set only on success, and points into the model's own buffer.
        data = buffer.data() + view.byteOffset;
        size = view.byteLength;
        return true;
    }

    // Reads accessor `index` into tightly packed elements (count times the
    // element size), from its buffer view or zeros, with sparse values applied.
    bool ReadAccessor(int index, const std::string& where, std::vector<unsigned char>& out) {
        const tinygltf::Accessor* found = AccessorAt(index, where);
        if (!found) return false;
        const tinygltf::Accessor& accessor = *found;
        const std::string name = where + " (accessor " + std::to_string(index) + ")";
        const int componentSize = ComponentSize(accessor.componentType);
        const int components = ComponentCount(accessor.type);
        if (componentSize == 0 || components == 0) return Fail(name + " has an unknown component type or type");
        // The packed size that the output uses, whatever stride the source has.
        const std::size_t element = static_cast<std::size_t>(componentSize) * static_cast<std::size_t>(components);
        const std::size_t count = accessor.count;

        if (accessor.bufferView >= 0) {
            const unsigned char* data = nullptr;
            std::size_t size = 0;
            if (!ViewBytes(accessor.bufferView, name, data, size)) return false;
            const std::size_t viewStride =
                m_model.bufferViews[static_cast<std::size_t>(accessor.bufferView)].byteStride;
            // A stride of 0 means the elements follow each other without gaps.
            const std::size_t stride = viewStride != 0 ? viewStride : element;
            // Elements that overlap are refused. The rule also keeps the output no larger than the
            // bytes it is read from.
            if (stride < element)
                return Fail(name + ": byteStride " + std::to_string(stride) + " is smaller than its " +
                            std::to_string(element) + "-byte elements");
            std::size_t end = 0;
            // The last element needs only its own bytes, not a full stride. Three 12-byte elements
            // with stride 16 from byte 4 end at 2 * 16 + 4 + 12 = 48, so a view of 48 bytes is
            // enough. With no elements the test is skipped, as count - 1 would wrap.
            if (count > 0 &&
                (!MulAdd(count - 1, stride, accessor.byteOffset, end) || !MulAdd(1, end, element, end) || end > size))
                return Fail(name + ": " + std::to_string(count) + " elements from byte " +
                            std::to_string(accessor.byteOffset) + " run past the end of bufferView " +
                            std::to_string(accessor.bufferView) + " (" + std::to_string(size) + " bytes)");
            // Cannot overflow: with a stride of at least one element, this product is no more than
            // the end just checked against the view.
            out.resize(count * element);
            if (stride == element) {
                // Packed data is copied in one go. The test avoids handing memcpy the null
                // pointers that empty vectors may give.
                if (count > 0) std::memcpy(out.data(), data + accessor.byteOffset, count * element);
            } else {
                for (std::size_t e = 0; e < count; ++e)
                    std::memcpy(out.data() + e * element, data + accessor.byteOffset + e * stride, element);
            }
        } else {
            // No file bytes stand behind this count, so it needs a limit of its own: 2^26 float
            // VEC3 elements already take 805,306,368 bytes.
            if (count > kMaxUnbackedElements) return Fail(name + " has no bufferView and too many elements");
            out.assign(count * element, 0);
        }

        if (!accessor.sparse.isSparse) return true;
        // Sparse data replaces single elements of what was just read: one list holds the element
        // numbers, another the new values, each in its own buffer view.
        const auto& sparse = accessor.sparse;
        const std::string sparseName = name + " sparse";
        // The count is signed in tinygltf, so the negative case is refused before the cast.
        if (sparse.count < 0 || static_cast<std::size_t>(sparse.count) > count)
            return Fail(sparseName + " count " + std::to_string(sparse.count) + " is out of range");
        const int indexSize = ComponentSize(sparse.indices.componentType);
        if (sparse.indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
            sparse.indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            sparse.indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            return Fail(sparseName + " indices must be unsigned byte, short or int");
        // These offsets are signed as well; cast to size_t, a negative one would become a huge
        // number.
        if (sparse.indices.byteOffset < 0 || sparse.values.byteOffset < 0)
            return Fail(sparseName + " has a negative byteOffset");
        const auto sparseCount = static_cast<std::size_t>(sparse.count);
        const unsigned char* indexData = nullptr;
        const unsigned char* valueData = nullptr;
        std::size_t indexViewSize = 0, valueSize = 0, end = 0;
        if (!ViewBytes(sparse.indices.bufferView, sparseName + " indices", indexData, indexViewSize)) return false;
        // Sparse lists are read as packed, without a stride. Ten 2-byte indices from byte 4 need
        // 10 * 2 + 4 = 24 bytes of the view.
        if (!MulAdd(sparseCount, static_cast<std::size_t>(indexSize),
                    static_cast<std::size_t>(sparse.indices.byteOffset), end) ||
            end > indexViewSize)
            return Fail(sparseName + " indices run past the end of bufferView " +
                        std::to_string(sparse.indices.bufferView));
        if (!ViewBytes(sparse.values.bufferView, sparseName + " values", valueData, valueSize)) return false;
        // The values have the accessor's own element size, so each one replaces a whole element.
        if (!MulAdd(sparseCount, element, static_cast<std::size_t>(sparse.values.byteOffset), end) || end > valueSize)
            return Fail(sparseName + " values run past the end of bufferView " +
                        std::to_string(sparse.values.bufferView));
        // Moved past the offsets only after both ranges have been checked.
        indexData += sparse.indices.byteOffset;
        valueData += sparse.values.byteOffset;
        for (std::size_t s = 0; s < sparseCount; ++s) {
            const std::uint32_t target = ReadUnsigned(indexData + s * static_cast<std::size_t>(indexSize), indexSize);
            // Each element number comes from the file and decides where memcpy writes, so it is
            // checked before the copy. If a number occurs twice, the later value stays.
            if (target >= count)
                return Fail(sparseName + " index " + std::to_string(target) + " names no element (there are " +
                            std::to_string(count) + ")");
            std::memcpy(out.data() + target * element, valueData + s * element, element);
        }
        return true;
    }

    const tinygltf::Model& m_model;
    std::vector<std::string>& m_warnings;
    // The failure's message, without the model's name, which Load adds.
    std::string m_error;
    // Point and line primitives passed over, counted once for each time a node draws them.
    int m_skipped = 0;
};

// Images are never needed; this keeps tinygltf from decoding them.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // Reporting success without touching the image lets the rest of the model load.
    return true;
}

// Takes the code as an argument: errno must be read right after the call that failed, before
// another call can change it.
std::string ErrnoText(int code) { return std::error_code(code, std::generic_category()).message(); }

// Reads a whole file that must be a regular one. It is opened without
// blocking, so a pipe put in place of a file is refused at once instead of
// waiting for a writer that never comes.
template <class Bytes>
bool ReadRegularFile(const std::string& path, Bytes& out, std::string& error) {
    // O_CLOEXEC keeps the descriptor from being inherited by a program started meanwhile on
    // another thread.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot be opened: " + ErrnoText(errno);
        return false;
    }
    struct stat info {};
    // Becomes true only for a regular file within the size limit. The branches set `error` and go
    // on to the single close below instead of returning.
    bool ok = false;
    // Asks about the open descriptor, not the path, so the checks hold for the very file that is
    // read even if the path is replaced in between.
    if (::fstat(fd, &info) != 0) {
        error = "cannot be read: " + ErrnoText(errno);
    } else if (S_ISDIR(info.st_mode)) {
        error = "is a directory, not a file";
    } else if (!S_ISREG(info.st_mode)) {
        error = "is not a regular file (a pipe, socket or device): give the path of a saved file";
    } else if (static_cast<std::uint64_t>(info.st_size) > kMaxModelFileBytes) {
        error = "is " + std::to_string(info.st_size) + " bytes; files over " + std::to_string(kMaxModelFileBytes) +
                " bytes are refused (a puzzle model is far smaller)";
    } else {
        // Sized from fstat before reading, so bytes appended to the file afterwards are not read.
        out.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        ok = true;
        while (done < out.size()) {
            // read may deliver less than asked for, so the loop carries on from `done` until the
            // buffer is full.
            const ssize_t got = ::read(fd, reinterpret_cast<char*>(out.data()) + done, out.size() - done);
            // Interrupted by a signal before any data came; the same read is tried again.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                error = "cannot be read: " + ErrnoText(errno);
                ok = false;
                break;
            }
            if (got == 0) break; // shrank while we read
            done += static_cast<std::size_t>(got);
        }
        // Cuts off the part that was not filled, so a file that shrank gives only the bytes that
        // were really read.
        out.resize(done);
    }
    ::close(fd);
    return ok;
}

// Model text must be UTF-8 (or plain ASCII): parsers read it byte by byte,
// and UTF-16 looks like text with a NUL after every letter.
bool CheckText(std::string_view text, std::string& error) {
    // Either byte order mark is enough to name UTF-16. Without a mark, the NUL bytes give the text
    // away, and the message is less certain.
    const bool utf16 = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
    if (utf16 || text.find('\0') != std::string_view::npos) {
        error = std::string(utf16 ? "is UTF-16 text" : "contains NUL bytes (UTF-16 text, or not text at all)") +
                ": save it as UTF-8 or ASCII text";
        return false;
    }
    return true;
}

// The result is a view into the same bytes, so it lives only as long as they do.
std::string_view WithoutUtf8Bom(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

// The offset at which `json` first opens a level deeper than `limit`,
// outside strings; npos when it never does.
std::size_t TooDeepAt(std::string_view json, int limit) {
    // A plain scan without recursion, so its own stack use does not grow with the nesting. It does
    // not check that brackets match; that is left to the JSON parser. With a limit of 2, "[[["
    // gives offset 2, the third bracket.
    int depth = 0;
    bool inString = false;
    for (std::size_t k = 0; k < json.size(); ++k) {
        const char c = json[k];
        if (inString) {
            // Skips the character after a backslash, so an escaped quote does not end the string
            // and brackets behind it are not counted.
            if (c == '\\')
                ++k;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return k;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// Extensions that change only materials, textures or lights, which a puzzle
// model does not use: a file requiring them still has plain geometry.
bool IgnorableExtension(const std::string& name) {
    for (const char* prefix : {"KHR_materials_", "KHR_texture_", "EXT_texture_", "KHR_lights_"})
        if (name.starts_with(prefix)) return true;
    return false;
}

// Looks at a glTF document before tinygltf does, for what it would crash on
// or misreport: deep nesting, glTF 1.0, required extensions.
bool CheckGltfJson(std::string_view text, std::string& error) {
    // The order matters: encoding first, so that UTF-16 gets its own message, and nesting before
    // the parse, so that a document too deep is refused before a tree is built from it. The parsed
    // document serves these checks only; tinygltf parses the text again.
    if (!CheckText(text, error)) return false;
    text = WithoutUtf8Bom(text);
    if (const std::size_t at = TooDeepAt(text, kMaxModelJsonDepth); at != std::string_view::npos) {
        error = "its JSON nests deeper than " + std::to_string(kMaxModelJsonDepth) + " levels (at byte " +
                std::to_string(at) + "); no model needs that, so the file is refused";
        return false;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        error = std::string("is not valid JSON: ") + e.what();
        return false;
    }
    if (!doc.is_object()) {
        error = "is not a glTF document (its JSON is not an object)";
        return false;
    }
    const auto asset = doc.find("asset");
    std::string version;
    if (asset != doc.end() && asset->is_object()) {
        const auto found = asset->find("version");
        if (found != asset->end() && found->is_string()) version = found->get<std::string>();
    }
    const auto meshes = doc.find("meshes");
    // Only a missing version is filled in from the shape of "meshes". If that is an array or
    // absent too, the version stays empty and the document goes on to tinygltf.
    if (version.empty() && meshes != doc.end() && meshes->is_object()) version = "1.0"; // 1.0 keyed objects by id
    if (!version.empty() && !version.starts_with("2.")) {
        error = "is glTF " + version + ", which is not supported: convert it to glTF 2.0";
        return false;
    }
    const auto required = doc.find("extensionsRequired");
    // A list that is missing or is not an array asks for nothing, and entries that are not strings
    // are passed over.
    if (required != doc.end() && required->is_array())
        for (const nlohmann::json& extension : *required) {
            if (!extension.is_string()) continue;
            const std::string name = extension.get<std::string>();
            if (IgnorableExtension(name)) continue;
            // The hint in brackets appears for names such as KHR_draco_mesh_compression, where
            // exporting again without compression solves it.
            error = "requires the glTF extension " + name + ", which is not supported: export the model without it" +
                    (name.find("compression") != std::string::npos ? " (turn mesh compression off)" : "");
            return false;
        }
    return true;
}

// Builds the number from the highest byte down, so the result is the same on any machine: bytes 02
// 01 00 00 give 0x0102 = 258. The caller must make sure that four bytes exist at `at`.
std::uint32_t ReadLittle32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(b)]);
    return v;
}

// The binary header, and the JSON chunk through CheckGltfJson.
bool CheckGlb(std::string_view bytes, std::string& error) {
    // The header is 12 bytes: the word "glTF", the version at byte 4 and the total length at byte
    // 8.
    if (bytes.size() < 12 || !bytes.starts_with("glTF")) {
        error = "is not a glTF binary (it does not start with the glTF header)";
        return false;
    }
    const std::uint32_t version = ReadLittle32(bytes, 4);
    if (version != 2) {
        error = (version == 1 ? std::string("is a glTF 1.0 binary")
                              : "is a glTF binary of version " + std::to_string(version)) +
                ", which is not supported: convert it to glTF 2.0";
        return false;
    }
    // The chunks must lie within the length the header gives, and that
    // within the file: the reader copies a chunk by the length it claims.
    if (bytes.size() >= 12) {
        // Held in 64 bits so that the sums below cannot wrap, whatever 32-bit lengths the file
        // claims. Bytes after this length are allowed and not looked at.
        const std::uint64_t total = ReadLittle32(bytes, 8);
        if (total > bytes.size()) {
            error = "is cut short: its header gives " + std::to_string(total) + " bytes, the file holds " +
                    std::to_string(bytes.size());
            return false;
        }
        for (std::uint64_t at = 12; at < total;) {
            // A chunk is a 4-byte length, a 4-byte type and then its data. With a total of 64, a
            // chunk at byte 12 of length 44 ends at 12 + 8 + 44 = 64 and fits exactly. When fewer
            // than 8 bytes are left the length is not read, and the next test reports the chunk.
            const std::uint64_t length = at + 8 <= total ? ReadLittle32(bytes, static_cast<std::size_t>(at)) : 0;
            if (at + 8 > total || at + 8 + length > total) {
                error = "is damaged: its chunk at byte " + std::to_string(at) + " runs past the end of the file";
                return false;
            }
            // Moves on by at least 8, so the loop ends even when chunks are empty.
            at += 8 + length;
        }
    }
    constexpr std::uint32_t kJsonChunk = 0x4E4F534A;
    // Looks at the first chunk only: its length is at byte 12, its type at 16 and its data from
    // 20.
    if (bytes.size() >= 20 && ReadLittle32(bytes, 16) == kJsonChunk) {
        const std::uint64_t length = ReadLittle32(bytes, 12);
        if (20 + length <= bytes.size())
            return CheckGltfJson(bytes.substr(20, static_cast<std::size_t>(length)), error);
    }
    return true; // tinygltf names the fault in the layout
}

// tinygltf's file access, through ReadRegularFile; none at all for a model
// loaded from memory.
struct FileAccess {
    // False makes ReadBufferFile refuse any path the document names.
    bool allowed = true;
};

bool AnyPathExists(const std::string& path, void* user) {
    if (!static_cast<FileAccess*>(user)->allowed) return true; // refused with a reason when read
    std::error_code ec;
    // The overload with an error code does not throw; a path that cannot be queried counts as
    // missing.
    return fs::exists(path, ec);
}

// No "~" or variable in a path taken from a model file is expanded.
std::string PathAsIs(const std::string& path, void*) { return path; }

bool ReadBufferFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    // This text stays when access is not allowed; otherwise a failing ReadRegularFile replaces it
    // with its own reason.
    std::string error = "files are not read when a model is loaded from memory";
    if (static_cast<FileAccess*>(user)->allowed && ReadRegularFile(path, *out, error)) return true;
    if (err) *err = error;
    return false;
}

// Fills the write slot of the callbacks, so this loader cannot create a file.
bool WriteNoFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "the loader writes no files";
    return false;
}

// `baseDir` is the folder that buffer paths are relative to. Null means the bytes came from
// memory, and then only data inside the document can be used.
bool LoadGltf(std::string_view bytes, bool binary, const fs::path* baseDir, Mesh& mesh,
              std::vector<std::string>& warnings, std::string& error) {
    if (!(binary ? CheckGlb(bytes, error) : CheckGltfJson(bytes, error))) return false;
    // CheckGltfJson drops the mark from its own copy of the view only, so it has to be dropped
    // here again for tinygltf.
    if (!binary) bytes = WithoutUtf8Bom(bytes);
    // The loader keeps a pointer to this object through the callbacks, so it must stay alive
    // during the load below.
    FileAccess access{baseDir != nullptr};
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&SkipImage, nullptr);
    loader.SetFsCallbacks({&AnyPathExists, &PathAsIs, &ReadBufferFile, &WriteNoFile, &access});
    tinygltf::Model model;
    std::string gltfError, gltfWarning;
    const std::string base = baseDir ? baseDir->string() : std::string();
    const bool parsed = binary ? loader.LoadBinaryFromMemory(&model, &gltfError, &gltfWarning,
                                                             reinterpret_cast<const unsigned char*>(bytes.data()),
                                                             static_cast<unsigned int>(bytes.size()), base)
                               : loader.LoadASCIIFromString(&model, &gltfError, &gltfWarning, bytes.data(),
                                                            static_cast<unsigned int>(bytes.size()), base);
    // Kept even when parsing failed, since a warning may help to explain the error.
    if (!Trim(gltfWarning).empty()) warnings.push_back(Trim(gltfWarning));
    if (!parsed) {
        error = Trim(gltfError).empty() ? "not a valid glTF file" : Trim(gltfError);
        return false;
    }
    return GltfReader(model, warnings).Read(mesh, error);
}

// What the OBJ parser hands over, face by face; faces are triangulated once
// every vertex is known (an OBJ may name a vertex before it is defined).
struct ObjParse {
    // Filled in file order, and only while the model is within both limits.
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> corners; // every face's, 0-based
    // Corners per kept face, in step with `corners`: a quad followed by a triangle gives {4, 3}
    // and seven entries there.
    std::vector<std::uint32_t> faceSizes;
    // Goes on rising after `positions` has stopped growing, and is also the base for counting
    // backwards from -1.
    std::size_t vertexCount = 0;
    std::size_t triangleCount = 0;
    // Includes faces that are dropped for having fewer than 3 corners, so the number in a message
    // matches the file's faces.
    std::size_t faceCount = 0;
    std::string error; // the first fault
    // Past a limit nothing more is kept; counting goes on for the message.
    bool TooBig() const { return vertexCount > kMaxModelVertices || triangleCount > kMaxModelTriangles; }

    static void Vertex(void* user, tinyobj::real_t x, tinyobj::real_t y, tinyobj::real_t z, tinyobj::real_t) {
        auto& self = *static_cast<ObjParse*>(user);
        // Counted before the limit is tested, so the vertex that first exceeds the limit is not
        // stored.
        ++self.vertexCount;
        if (!self.TooBig()) self.positions.emplace_back(x, y, z);
    }

    static void Face(void* user, tinyobj::index_t* indices, int count) {
        auto& self = *static_cast<ObjParse*>(user);
        ++self.faceCount;
        // A face of one or two corners has no area and is dropped without a warning.
        if (count < 3) return;
        // A polygon of n corners is cut into n - 2 triangles: a hexagon counts as 4. This happens
        // before the early return, so the total in the error message is complete.
        self.triangleCount += static_cast<std::size_t>(count) - 2;
        if (self.TooBig() || !self.error.empty()) return;
        for (int k = 0; k < count; ++k) {
            const long long raw = indices[k].vertex_index;
            // Positive numbers count from 1, negative ones back from the latest vertex read so
            // far. With 8 vertices read, 3 gives index 2, -1 gives 7, and -9 gives -1, which is
            // refused. Backward numbers must be resolved here, as the count changes with later
            // vertices; positive ones past the end are left for LoadObj to check.
            const long long index = raw > 0 ? raw - 1 : static_cast<long long>(self.vertexCount) + raw;
            if (raw == 0 || index < 0 || index > std::numeric_limits<std::uint32_t>::max()) {
                self.error = "face " + std::to_string(self.faceCount) + " names vertex " + std::to_string(raw) +
                             ", which does not exist (OBJ counts vertices from 1, or back from -1)";
                // May leave some of this face's corners without an entry in `faceSizes`; LoadObj
                // stops on `error` before it uses either list.
                return;
            }
            self.corners.push_back(static_cast<std::uint32_t>(index));
        }
        self.faceSizes.push_back(static_cast<std::uint32_t>(count));
    }

    // Material changes within the file are accepted and dropped.
    static void Material(void*, const char*, int) {}
};

// Reads straight from the bytes already in memory.
class TextStreamBuffer : public std::streambuf {
public:
    explicit TextStreamBuffer(std::string_view text) {
        // setg wants non-const pointers, but only a reading area is set up, so the text is not
        // written to.
        char* begin = const_cast<char*>(text.data());
        // The whole text is the reading area; at its end the base class reports the end of the
        // stream. The text must outlive this object.
        setg(begin, begin, begin + text.size());
    }
};

// Parses first and triangulates afterwards. On failure `mesh` may already hold positions and some
// triangles.
bool LoadObj(std::string_view bytes, Mesh& mesh, std::vector<std::string>& warnings, std::string& error) {
    if (!CheckText(bytes, error)) return false;
    bytes = WithoutUtf8Bom(bytes);
    ObjParse parse;
    tinyobj::callback_t callbacks;
    // Texture coordinates, normals, groups and objects get no callback, so they do not reach the
    // result.
    callbacks.vertex_cb = &ObjParse::Vertex;
    callbacks.index_cb = &ObjParse::Face;
    callbacks.usemtl_cb = &ObjParse::Material;
    TextStreamBuffer buffer(bytes);
    std::istream stream(&buffer);
    std::string objWarning, objError;
    // No material reader: materials are not used, so the library is never opened.
    const bool parsed = tinyobj::LoadObjWithCallback(stream, callbacks, &parse, nullptr, &objWarning, &objError);
    if (!Trim(objWarning).empty()) warnings.push_back(Trim(objWarning));
    if (!parsed) {
        error = Trim(objError).empty() ? "not a valid OBJ file" : Trim(objError);
        return false;
    }
    // The limits are tested before the stored fault and the coordinates, because past a limit the
    // lists are incomplete and the size is the reason to report.
    if (parse.triangleCount > kMaxModelTriangles) {
        error = "has " + std::to_string(parse.triangleCount) + " triangles; models over " +
                std::to_string(kMaxModelTriangles) + " triangles are refused: simplify it";
        return false;
    }
    if (parse.vertexCount > kMaxModelVertices) {
        error = "has " + std::to_string(parse.vertexCount) + " vertices; models over " +
                std::to_string(kMaxModelVertices) + " vertices are refused: simplify it";
        return false;
    }
    if (!parse.error.empty()) {
        error = parse.error;
        return false;
    }
    // The message adds 1 because OBJ counts vertices from 1.
    for (std::size_t v = 0; v < parse.positions.size(); ++v)
        if (!Finite(parse.positions[v])) {
            error = "vertex " + std::to_string(v + 1) + " has a NaN or infinite coordinate";
            return false;
        }
    const std::size_t vertexCount = parse.positions.size();
    // Moved before triangulating, since TriangulatePolygon reads the positions from the mesh.
    // `parse.positions` must not be used after this.
    mesh.positions = std::move(parse.positions);
    mesh.indices.reserve(3 * parse.triangleCount);
    std::size_t at = 0;
    for (std::size_t f = 0; f < parse.faceSizes.size(); ++f) {
        // A view of one face's run within the flat corner list; `at` is the sum of the sizes
        // before it. With sizes {4, 3} the second face covers entries 4 to 6.
        const std::span<const std::uint32_t> corners(parse.corners.data() + at, parse.faceSizes[f]);
        at += corners.size();
        // Only now is the final vertex count known, so this is where a number naming a vertex that
        // never came is caught.
        for (const std::uint32_t v : corners)
            if (v >= vertexCount) {
                error = "a face names vertex " + std::to_string(v + 1) + ", which does not exist (there are " +
                        std::to_string(vertexCount) + ")";
                return false;
            }
        TriangulatePolygon(mesh.positions, corners, mesh.indices);
    }
    if (mesh.positions.empty()) {
        error = "empty mesh: no vertices";
        return false;
    }
    if (mesh.indices.empty()) {
        error = "no triangles (no faces)";
        return false;
    }
    return true;
}

// Shared by both public loaders. `name` goes in front of messages, and `fallbackName` is used when
// the model itself gives the mesh no name.
ModelLoadResult Load(std::string_view bytes, ModelFormat format, const std::string& name, const fs::path* baseDir,
                     const std::string& fallbackName) {
    ModelLoadResult result;
    Mesh mesh;
    std::vector<std::string> warnings;
    std::string error;
    bool loaded = false;
    // The parsers and the containers can throw, on lack of memory for example; callers get a
    // failed result instead.
    try {
        loaded = format == ModelFormat::Obj
                     ? LoadObj(bytes, mesh, warnings, error)
                     : LoadGltf(bytes, format == ModelFormat::Glb, baseDir, mesh, warnings, error);
    } catch (const std::exception& e) {
        error = std::string("cannot be loaded: ") + e.what();
    } catch (...) {
        error = "cannot be loaded";
    }
    // Done before the failure return, so a failed load still hands over its warnings.
    for (std::string& warning : warnings) result.warnings.push_back(name + ": " + warning);
    // The local mesh may be half built at this point; it is dropped and not put into the result.
    if (!loaded) {
        result.error = name + ": " + error;
        return result;
    }
    if (mesh.name.empty()) mesh.name = fallbackName;
    mesh.MarkChanged();
    result.mesh = std::move(mesh);
    return result;
}

} // namespace

// Reads the file and passes its bytes to Load. The extension alone chooses the format; the content
// does not.
ModelLoadResult LoadModel(const fs::path& file) {
    const std::string name = file.string();
    auto fail = [&](const std::string& message) {
        ModelLoadResult result;
        result.error = name + ": " + message;
        return result;
    };
    // Compared in lower case, so "GEM.GLB" is accepted; the error message shows the extension as
    // it was written.
    const std::string extension = Lower(file.extension().string());
    if (extension != ".gltf" && extension != ".glb" && extension != ".obj")
        return fail("unknown model file extension '" + file.extension().string() + "' (expected .gltf, .glb or .obj)");
    std::error_code ec;
    // Gives the commonest mistake a plain message. Other faults, and a file that vanishes after
    // this test, are reported by ReadRegularFile.
    if (!fs::exists(file, ec)) return fail("no such file");
    std::string bytes, error;
    if (!ReadRegularFile(name, bytes, error)) return fail(error);
    const ModelFormat format = extension == ".obj"   ? ModelFormat::Obj
                               : extension == ".glb" ? ModelFormat::Glb
                                                     : ModelFormat::Gltf;
    // Empty for a bare file name, which leaves buffer paths relative to the working directory.
    const fs::path baseDir = file.parent_path();
    return Load(bytes, format, name, &baseDir, file.stem().string());
}

// `name` need not be an existing file: it labels the messages, and its last part without the
// extension names a mesh that has no name.
ModelLoadResult LoadModelFromMemory(std::string_view bytes, ModelFormat format, const std::string& name) {
    return Load(bytes, format, name, nullptr, fs::path(name).stem().string());
}

// Checks the mesh, lays it out in one buffer, encodes it in memory and then writes the file. A
// mesh that fails the checks leaves an existing file untouched. Normals are not saved.
bool SaveGltf(const Mesh& mesh, const fs::path& file, std::string* error) {
    const std::string name = file.string();
    auto fail = [&](const std::string& message) {
        if (error) *error = name + ": " + message;
        return false;
    };
    const std::string extension = Lower(file.extension().string());
    if (extension != ".gltf" && extension != ".glb")
        return fail("unknown glTF file extension '" + file.extension().string() + "' (expected .gltf or .glb)");
    if (mesh.positions.empty()) return fail("cannot save an empty mesh");
    // Stricter than loading, which only warns about leftover indices.
    if (mesh.indices.empty() || mesh.indices.size() % 3 != 0)
        return fail("cannot save a mesh without whole triangles (" + std::to_string(mesh.indices.size()) + " indices)");
    for (const std::uint32_t index : mesh.indices)
        if (index >= mesh.positions.size())
            return fail("index " + std::to_string(index) + " names no vertex (there are " +
                        std::to_string(mesh.positions.size()) + ")");
    // Starting from the opposite extremes lets the first position set both corners of the bounding
    // box. glTF requires these bounds for POSITION.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const glm::vec3& p : mesh.positions) {
        if (!Finite(p)) return fail("cannot save a NaN or infinite position");
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }

    try {
        tinygltf::Model model;
        model.asset.version = "2.0";
        model.asset.generator = "Pelmora";
        // Positions come first, then indices. A cube with 8 vertices and 12 triangles takes 8 * 12
        // = 96 bytes plus 36 * 4 = 144, so its indices start at byte 96 of 240. A position is 12
        // bytes, so the index offset is a multiple of 4, as 32-bit indices need.
        const std::size_t positionBytes = mesh.positions.size() * sizeof(glm::vec3);
        const std::size_t indexBytes = mesh.indices.size() * sizeof(std::uint32_t);
        tinygltf::Buffer buffer;
        buffer.data.resize(positionBytes + indexBytes);
        // Copies the vectors as raw memory, which relies on glm::vec3 being three floats without
        // padding.
        std::memcpy(buffer.data.data(), mesh.positions.data(), positionBytes);
        std::memcpy(buffer.data.data() + positionBytes, mesh.indices.data(), indexBytes);
        model.buffers.push_back(std::move(buffer));

        tinygltf::BufferView positionView;
        positionView.buffer = 0;
        positionView.byteOffset = 0;
        positionView.byteLength = positionBytes;
        positionView.target = TINYGLTF_TARGET_ARRAY_BUFFER;
        tinygltf::BufferView indexView;
        indexView.buffer = 0;
        indexView.byteOffset = positionBytes;
        indexView.byteLength = indexBytes;
        indexView.target = TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER;
        // The order fixes the numbers used below: view 0 holds positions and view 1 indices. The
        // accessors follow the same order.
        model.bufferViews = {positionView, indexView};

        tinygltf::Accessor positions;
        positions.bufferView = 0;
        positions.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        positions.type = TINYGLTF_TYPE_VEC3;
        positions.count = mesh.positions.size();
        positions.minValues = {lo.x, lo.y, lo.z};
        positions.maxValues = {hi.x, hi.y, hi.z};
        tinygltf::Accessor indices;
        indices.bufferView = 1;
        indices.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        indices.type = TINYGLTF_TYPE_SCALAR;
        indices.count = mesh.indices.size();
        model.accessors = {positions, indices};

        tinygltf::Primitive primitive;
        // This 0 and the 1 for the indices are accessor numbers.
        primitive.attributes["POSITION"] = 0;
        primitive.indices = 1;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        tinygltf::Mesh gltfMesh;
        gltfMesh.name = mesh.name;
        gltfMesh.primitives.push_back(primitive);
        model.meshes.push_back(std::move(gltfMesh));
        tinygltf::Node node;
        // The node has no transform, so the positions load back as they were saved.
        node.mesh = 0;
        node.name = mesh.name;
        model.nodes.push_back(std::move(node));
        tinygltf::Scene scene;
        scene.nodes = {0};
        model.scenes.push_back(std::move(scene));
        model.defaultScene = 0;

        // Written through a stream: tinygltf's own file writing does not
        // report every failure.
        std::ostringstream bytes;
        tinygltf::TinyGLTF writer;
        // The third argument asks for indented JSON, the last one for the binary form when the
        // extension is .glb.
        if (!writer.WriteGltfSceneToStream(&model, bytes, true, extension == ".glb"))
            return fail("cannot be encoded as glTF");
        // Opened only after encoding has succeeded, because opening empties an existing file.
        std::ofstream stream(file, std::ios::binary | std::ios::trunc);
        const std::string data = std::move(bytes).str();
        stream.write(data.data(), static_cast<std::streamsize>(data.size()));
        // Closed before the test so that an error that shows up only when the last bytes are
        // flushed, such as a full disk, is seen as well.
        stream.close();
        if (!stream) {
            std::error_code ec;
            fs::remove(file, ec);
            return fail("cannot be written");
        }
    } catch (const std::exception& e) {
        return fail(std::string("cannot be written: ") + e.what());
    }
    return true;
}

} // namespace eng
