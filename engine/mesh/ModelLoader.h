#pragma once
// Reading and writing model files.
//
// LoadModel reads every triangle of a file into one mesh, positions and
// triangle indices only, without welding (see Weld.h; a game model goes
// through PrepareGameModel). It never throws: a file that cannot be used
// gives an error text that names the file and the fault, and no mesh.
//
// glTF 2.0 (.gltf with external or data: buffers, .glb): the scene's nodes
// are drawn in node order, depth first (the default scene, else scene 0,
// else every node that is no other's child), each with its transform (matrix
// or translation/rotation/scale) composed through its parents. Every
// primitive of a drawn mesh is appended: triangle lists, strips and fans
// become triangle lists; points and lines are skipped with a warning. Index
// accessors may be unsigned byte, short or int; a primitive without indices
// uses its vertices in order. Positions must be float VEC3. Byte strides and
// sparse accessors are honoured; every read is checked against its buffer.
// The mesh is named after the first drawn glTF mesh that has a name, else
// the file.
//
// OBJ: every face, in file order, over the file's vertex list (so shared
// vertices stay shared); a face of n corners becomes n - 2 triangles that
// cover it exactly, concave or not (see Triangulate.h). Points, lines,
// normals, texture coordinates and materials are ignored: the material
// library is never opened. The mesh is named after the file.
//
// Only regular files are read (the model, its .bin buffers, its images):
// a directory, pipe or device in their place is refused without waiting on
// it.
//
// Errors: a missing or unreadable file, an unknown extension, a file that
// does not parse, a glTF other than 2.0, a glTF that requires an extension
// we cannot read (mesh compression, say), JSON nested deeper than
// kMaxModelJsonDepth, an OBJ that is not UTF-8 or ASCII text, a model over
// kMaxModelTriangles or kMaxModelVertices (counted before the mesh is
// built), a file over kMaxModelFileBytes, data out of its buffer's bounds,
// an index naming no vertex, a NaN or infinite position, no vertices, or no
// triangles.
#include "engine/mesh/Mesh.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Far above any puzzle model, far below what would exhaust memory.
inline constexpr std::size_t kMaxModelTriangles = 1'000'000;
inline constexpr std::size_t kMaxModelVertices = 3 * kMaxModelTriangles;
inline constexpr std::size_t kMaxModelFileBytes = std::size_t{512} << 20;
// Real glTF files nest a dozen levels; deep nesting would exhaust the
// parser's stack.
inline constexpr int kMaxModelJsonDepth = 64;

struct ModelLoadResult {
    std::optional<Mesh> mesh;          // set exactly when the load succeeded
    std::string error;                 // set exactly when it failed; names the file
    std::vector<std::string> warnings; // each names the file

    explicit operator bool() const { return mesh.has_value(); }
};

// Chooses the format by extension, ignoring case: .gltf, .glb or .obj.
ModelLoadResult LoadModel(const std::filesystem::path& file);

enum class ModelFormat { Gltf, Glb, Obj };
// LoadModel on the bytes of a file called `name` (used in messages and as
// the mesh's fallback name). Nothing is read from disk: a glTF whose buffers
// live in other files is refused.
ModelLoadResult LoadModelFromMemory(std::string_view bytes, ModelFormat format, const std::string& name);

// Writes `mesh` as glTF 2.0, one node, mesh and triangle-list primitive with
// float positions and 32-bit indices: a .gltf file with its buffer embedded
// as a data: URI, or a binary .glb, by extension. LoadModel reads it back
// with the same positions, indices and name. False, with the reason in
// `error` if given, when the mesh is unfit (no vertices or triangles, an
// index naming no vertex, a non-finite position, a partial triangle), the
// extension is neither, or the file cannot be written.
bool SaveGltf(const Mesh& mesh, const std::filesystem::path& file, std::string* error = nullptr);

} // namespace eng
