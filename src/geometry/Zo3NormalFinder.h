#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <vector>

#include "geometry/Zo3Math.h"

// The normal finder takes a soup of coloured triangles, welds their corners onto shared
// points, links the triangles that share an edge, makes the winding of every connected
// network consistent through a per-triangle orientation flag, groups the triangles into
// meshes (regions reached from free edges, then the rest), counts per mesh how many links
// its edges carry, and measures for each mesh an orientation factor: the signed volume that
// its oriented triangles enclose about the mesh's centroid. A triangle's normal then follows
// its orientation flag.
//
// Use: AddTriangle for every triangle; then FindNetworks, FindMeshs, FindMeshFactors, each
// once; then GetNormal per triangle and the mesh records. A finder belongs to one thread.

struct Zo3NFTriangle;

// A welded corner: its rounded position and the triangles that use it, in the order entered.
struct Zo3NFPoint {
    Zo3Point3D position;
    std::pmr::vector<Zo3NFTriangle*> triangles;
    std::uint32_t id = 0;

    // Links the triangle with every triangle already at this point, in list order, and enters
    // it. Answers true, without entering it, as soon as one of them has the same three corners.
    bool AddTriangle(Zo3NFTriangle* t);
    // Removes the first entry of the triangle.
    void DeleteLink(const Zo3NFTriangle* t);
    void DeleteLinks() { triangles.clear(); }
    // One of its triangles belongs to the mesh.
    bool IsPointInMesh(std::uint32_t meshID) const;

    // Orders positions lexicographically (x, then y, then z; exact comparisons). Positions
    // reaching the set are finite, so the order is strict.
    struct Zo3PointComp {
        bool operator()(const Zo3Point3D& a, const Zo3Point3D& b) const {
            if (a.x != b.x) return a.x < b.x;
            if (a.y != b.y) return a.y < b.y;
            return a.z < b.z;
        }
    };
};

// A link to the triangle across one edge.
struct Zo3NFLink {
    Zo3NFTriangle* triangle = nullptr;
    std::uint8_t edge = 3;  // the shared edge on the neighbour; 3 for none
    bool agree = false;     // the two run along the edge in opposite directions: windings agree
};

// The links of one edge. Most edges carry exactly one link, so the first is held in place and
// only further ones go to the heap.
class NormalFinderLinkList {
public:
    class const_iterator {
    public:
        using value_type = Zo3NFLink;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const NormalFinderLinkList* list, std::size_t i) : list_(list), i_(i) {}
        const Zo3NFLink& operator*() const { return (*list_)[i_]; }
        const Zo3NFLink* operator->() const { return &(*list_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++i_;
            return old;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const NormalFinderLinkList* list_ = nullptr;
        std::size_t i_ = 0;
    };

    NormalFinderLinkList() = default;
    NormalFinderLinkList(const NormalFinderLinkList& other);
    NormalFinderLinkList& operator=(const NormalFinderLinkList& other);
    NormalFinderLinkList(NormalFinderLinkList&&) noexcept = default;
    NormalFinderLinkList& operator=(NormalFinderLinkList&&) noexcept = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Zo3NFLink& operator[](std::size_t i) const { return i == 0 ? first_ : (*more_)[i - 1]; }
    const Zo3NFLink& front() const { return first_; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }
    void push_back(const Zo3NFLink& link);
    void clear();
    // Removes every link to the triangle.
    void erase(const Zo3NFTriangle* t);

private:
    Zo3NFLink& at(std::size_t i) { return i == 0 ? first_ : (*more_)[i - 1]; }

    Zo3NFLink first_;
    std::uint32_t size_ = 0;
    std::unique_ptr<std::vector<Zo3NFLink>> more_;  // the links after the first, when there are any
};

// Counter k (0 to 5) counts the edges carrying exactly k links, counter 6 those with six or more.
struct Zo3NFMeshMetrics {
    std::uint32_t counts[7] = {};
};

struct Zo3NFMeshInfo {
    Zo3NFTriangle* first = nullptr;  // where the pass started
    std::uint32_t id = 0;
    float factor = 0.0f;
    Zo3NFMeshMetrics metrics;
};

// Edge 0 runs from point 0 to point 1, edge 1 from point 1 to point 2, edge 2 from point 2 to
// point 0.
struct Zo3NFTriangle {
    Zo3NFPoint* points[3] = {};
    NormalFinderLinkList links[3];
    std::uint32_t netID = 0;
    std::uint32_t meshID = 0;
    std::uint32_t id = 0;
    std::uint32_t visited = 0;  // 1 taken by the edge pass, 2 by the closed pass
    bool orientation = true;    // false negates the computed normal
    Zo3ColorRGBFloat32 colour;

    // Links this triangle with another that shares an edge with it. True only when each corner
    // of the other is one of this triangle's (nothing is linked then).
    bool Link(Zo3NFTriangle* other);
    // Removes every link to the other triangle.
    void DeleteLink(const Zo3NFTriangle* other);
    void DeleteLinks();
    bool IsLinked(const Zo3NFTriangle* other) const;
    // 0, 1 or 2; -1 when the point is not a corner.
    int FindPointIndex(const Zo3NFPoint* point) const;
    // Some edge has no link.
    bool IsEdge() const;
    // Some edge carries two or more links (more than two triangles meet there).
    bool HasComplexEdge() const;
    // The unit normal of the corners (Zo3Math::GetNormal), negated when the orientation is false.
    Zo3Vector3D GetNormal() const;
    void AddMetrics(Zo3NFMeshMetrics& metrics) const;
    // Drops every link to this triangle (from its neighbours and from every triangle at its
    // points), its entries in its points' lists, and its own links.
    void RemoveFromNetwork();
};

// Traversal behaviours.
struct EdgeDepthBehavior {
    std::uint32_t meshID = 0;
    Zo3NFMeshMetrics metrics;
    bool MarkVisited(Zo3NFTriangle* t);
};

struct IsolatedClosedBehavior {
    std::uint32_t visitedValue = 2;
    std::uint32_t meshID = 0;
    Zo3NFMeshMetrics metrics;
    // Marks the triangle; false when the traversal must not go on from it (a complex edge).
    bool MarkVisited(Zo3NFTriangle* t);
};

struct NetFindBehavior {
    std::uint32_t netID = 0;
    // The triangles already taken in this orientation pass, by ID (FindNetworks shares one over
    // all its traversals; a traversal given none keeps its own). Each triangle is taken at most
    // once, so the walk ends whatever the links: beside a triangle with a repeated corner they
    // run one way only.
    std::vector<bool>* taken = nullptr;
};

class Zo3NormalFinder {
public:
    Zo3NormalFinder();
    virtual ~Zo3NormalFinder();
    Zo3NormalFinder(const Zo3NormalFinder&) = delete;
    Zo3NormalFinder& operator=(const Zo3NormalFinder&) = delete;

    // Adds one triangle and returns 0; returns `status` without adding anything once it is
    // non-zero. A triangle with the three corners of one already added, or with a corner that
    // is not finite, is dropped without a report. Running out of memory sets `status` to 1
    // (that call still returns 0; what was added before stays).
    std::int16_t AddTriangle(const Zo3Point3D& a, const Zo3Point3D& b, const Zo3Point3D& c,
                             const Zo3ColorRGBFloat32& colour);
    // Each coordinate snapped to the grid: grid * roundf(c / grid).
    Zo3Point3D RoundPoint(const Zo3Point3D& p) const;
    // The point at the rounded position, made (with the next point ID) when there is none.
    Zo3NFPoint* FindPoint(const Zo3Point3D& p);

    // The orientation pass.
    void FindNetworks();
    // The edge pass, then the closed pass.
    void FindMeshs();
    // The factor of every edge mesh, then of every closed mesh.
    void FindMeshFactors();
    void FindMeshFactor(Zo3NFMeshInfo& info);

    // Depth-first traversals with an explicit stack, one per behaviour.
    void TraverseNet(Zo3NFTriangle* start, EdgeDepthBehavior& behavior);
    void TraverseNet(Zo3NFTriangle* start, IsolatedClosedBehavior& behavior);
    void TraverseNet(Zo3NFTriangle* start, NetFindBehavior& behavior);

    // Empties every point's triangle list and every triangle's links; both stay.
    void DeleteLinks();
    std::uint32_t GetVisitedID() const { return 1; }
    void Dump() const {}

    // The finder owns every point and triangle.
private:
    // Where the points and their triangle lists live until the finder goes: nothing is freed
    // one by one.
    std::pmr::monotonic_buffer_resource pointMemory;

public:
    // The points in position order, each kept in its own node (its address never changes).
    std::pmr::map<Zo3Point3D, Zo3NFPoint, Zo3NFPoint::Zo3PointComp> points{&pointMemory};
    const float grid;
    std::vector<Zo3NFTriangle*> triangles;  // in the order added
    std::vector<Zo3NFTriangle*> networks;
    std::vector<Zo3NFMeshInfo> edgeMeshes;
    std::vector<Zo3NFMeshInfo> closedMeshes;
    std::int16_t status = 0;
    Zo3BoundingBox bounds;
    std::uint32_t nextTriangleID = 1;
    std::uint32_t nextPointID = 1;

private:
    // Where the triangles live: blocks filled one after another, so that neighbours added
    // together lie together in memory.
    static constexpr std::size_t kTriangleBlock = 256;
    std::vector<std::unique_ptr<Zo3NFTriangle[]>> triangleBlocks;
    std::size_t lastBlockUsed = 0;
    Zo3NFTriangle& NewTriangle();
    void DropLastTriangle();

    // The factors of several meshes in one pass over the points and the triangles, summed in
    // the same order as one mesh at a time.
    void MeasureMeshes(std::vector<Zo3NFMeshInfo*>& infos);
};
