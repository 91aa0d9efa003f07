#include "geometry/Zo3NormalFinder.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr float kGrid = 1e-8f;
constexpr std::uint8_t kNoEdge = 3;

// The edge and direction of a pair of corner indices: (0, 1) edge 0 forward, (1, 0) edge 0
// backward, and so on round the triangle; any other pair (a repeated corner) is no edge.
struct EdgeDirection {
    std::uint8_t edge;
    bool forward;
};

EdgeDirection EdgeOf(int from, int to) {
    if (to == (from + 1) % 3) return {static_cast<std::uint8_t>(from), true};
    if (from == (to + 1) % 3) return {static_cast<std::uint8_t>(to), false};
    return {kNoEdge, true};
}

bool Finite(const Zo3Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

} // namespace

// ---- NormalFinderLinkList ----

NormalFinderLinkList::NormalFinderLinkList(const NormalFinderLinkList& other)
    : first_(other.first_),
      size_(other.size_),
      more_(other.more_ ? std::make_unique<std::vector<Zo3NFLink>>(*other.more_) : nullptr) {}

NormalFinderLinkList& NormalFinderLinkList::operator=(const NormalFinderLinkList& other) {
    if (this != &other) *this = NormalFinderLinkList(other);
    return *this;
}

void NormalFinderLinkList::push_back(const Zo3NFLink& link) {
    if (size_ == 0) {
        first_ = link;
    } else {
        if (!more_) more_ = std::make_unique<std::vector<Zo3NFLink>>();
        more_->push_back(link);
    }
    ++size_;
}

void NormalFinderLinkList::clear() {
    if (more_) more_->clear();
    size_ = 0;
}

void NormalFinderLinkList::erase(const Zo3NFTriangle* t) {
    // Compacts in place: nothing is allocated, so it is safe while recovering from a failure.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size_; ++i) {
        const Zo3NFLink l = (*this)[i];
        if (l.triangle == t) continue;
        at(kept++) = l;
    }
    if (more_) more_->resize(kept > 0 ? kept - 1 : 0);
    size_ = static_cast<std::uint32_t>(kept);
}

// ---- Zo3NFPoint ----

bool Zo3NFPoint::AddTriangle(Zo3NFTriangle* t) {
    for (Zo3NFTriangle* existing : triangles) {
        if (existing->Link(t)) return true;
    }
    triangles.push_back(t);
    return false;
}

void Zo3NFPoint::DeleteLink(const Zo3NFTriangle* t) {
    const auto it = std::find(triangles.begin(), triangles.end(), t);
    if (it != triangles.end()) triangles.erase(it);
}

bool Zo3NFPoint::IsPointInMesh(std::uint32_t meshID) const {
    return std::any_of(triangles.begin(), triangles.end(), [meshID](const Zo3NFTriangle* t) { return t->meshID == meshID; });
}

// ---- Zo3NFTriangle ----

bool Zo3NFTriangle::Link(Zo3NFTriangle* other) {
    if (other == this || IsLinked(other)) return false;
    int pairs[9][2];
    int count = 0;
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) {
            if (points[j] == other->points[k]) {
                pairs[count][0] = j;
                pairs[count][1] = k;
                ++count;
            }
        }
    }
    if (count < 2) return false;
    bool oneSided = false;
    if (count > 2) {
        // Three or more pairs: the other triangle is a duplicate when each of its corners is one
        // of ours. Otherwise ours has a repeated corner and merely touches the other: it links to
        // the other, as a triangle with a repeated corner does, but the other does not link back,
        // so a triangle without a winding of its own never stands between two real ones in the
        // orientation pass.
        // Dropping the other here would lose a real triangle that follows a degenerate one.
        bool seen[3] = {false, false, false};
        for (int i = 0; i < count; ++i) seen[pairs[i][1]] = true;
        if (seen[0] && seen[1] && seen[2]) return true;
        oneSided = true;
    }
    const EdgeDirection mine = EdgeOf(pairs[0][0], pairs[1][0]);
    const EdgeDirection theirs = oneSided ? EdgeDirection{kNoEdge, true} : EdgeOf(pairs[0][1], pairs[1][1]);
    const bool agree = mine.forward != theirs.forward;
    if (mine.edge != kNoEdge) links[mine.edge].push_back({other, theirs.edge, agree});
    if (theirs.edge != kNoEdge) other->links[theirs.edge].push_back({this, mine.edge, agree});
    return false;
}

void Zo3NFTriangle::DeleteLink(const Zo3NFTriangle* other) {
    for (auto& list : links) list.erase(other);
}

void Zo3NFTriangle::DeleteLinks() {
    for (auto& list : links) list.clear();
}

bool Zo3NFTriangle::IsLinked(const Zo3NFTriangle* other) const {
    for (const auto& list : links) {
        for (const Zo3NFLink& l : list) {
            if (l.triangle == other) return true;
        }
    }
    return false;
}

int Zo3NFTriangle::FindPointIndex(const Zo3NFPoint* point) const {
    for (int i = 0; i < 3; ++i) {
        if (points[i] == point) return i;
    }
    return -1;
}

bool Zo3NFTriangle::IsEdge() const {
    return links[0].empty() || links[1].empty() || links[2].empty();
}

bool Zo3NFTriangle::HasComplexEdge() const {
    return links[0].size() >= 2 || links[1].size() >= 2 || links[2].size() >= 2;
}

Zo3Vector3D Zo3NFTriangle::GetNormal() const {
    const Zo3Vector3D n = Zo3Math::GetNormal(points[0]->position, points[1]->position, points[2]->position);
    return orientation ? n : -n;
}

void Zo3NFTriangle::AddMetrics(Zo3NFMeshMetrics& metrics) const {
    for (const auto& list : links) ++metrics.counts[std::min<std::size_t>(list.size(), 6)];
}

void Zo3NFTriangle::RemoveFromNetwork() {
    for (auto& list : links) {
        for (const Zo3NFLink& l : list) l.triangle->DeleteLink(this);
    }
    // A link need not be mutual: beside a triangle with a repeated corner only one of the two
    // holds it. Every triangle that may link to this one shares one of its points.
    for (Zo3NFPoint* p : points) {
        if (!p) continue;
        for (Zo3NFTriangle* u : p->triangles) {
            if (u != this) u->DeleteLink(this);
        }
    }
    for (Zo3NFPoint* p : points) {
        if (p) p->DeleteLink(this);
    }
    DeleteLinks();
}

// ---- behaviours ----

bool EdgeDepthBehavior::MarkVisited(Zo3NFTriangle* t) {
    t->visited = 1;
    t->meshID = meshID;
    t->AddMetrics(metrics);
    return true;
}

bool IsolatedClosedBehavior::MarkVisited(Zo3NFTriangle* t) {
    t->visited = visitedValue;
    t->meshID = meshID;
    t->AddMetrics(metrics);
    return !t->HasComplexEdge();
}

// ---- Zo3NormalFinder ----

Zo3NormalFinder::Zo3NormalFinder() : grid(kGrid) {
    bounds.empty = true;
}

Zo3NormalFinder::~Zo3NormalFinder() {
    networks.clear();
    edgeMeshes.clear();
    closedMeshes.clear();
    triangles.clear();
    triangleBlocks.clear();
    points.clear();
}

Zo3Point3D Zo3NormalFinder::RoundPoint(const Zo3Point3D& p) const {
    return {grid * std::round(p.x / grid), grid * std::round(p.y / grid), grid * std::round(p.z / grid)};
}

Zo3NFPoint* Zo3NormalFinder::FindPoint(const Zo3Point3D& p) {
    const Zo3Point3D position = RoundPoint(p);
    auto it = points.lower_bound(position);
    if (it != points.end() && !points.key_comp()(position, it->first)) return &it->second;
    it = points.emplace_hint(it, position, Zo3NFPoint{{}, std::pmr::vector<Zo3NFTriangle*>(&pointMemory), 0});
    Zo3NFPoint& point = it->second;
    point.position = position;
    point.id = nextPointID++;
    bounds += position;
    // Most corners of a closed mesh carry about six triangles.
    point.triangles.reserve(6);
    return &point;
}

Zo3NFTriangle& Zo3NormalFinder::NewTriangle() {
    if (triangleBlocks.empty() || lastBlockUsed == kTriangleBlock) {
        triangleBlocks.push_back(std::make_unique<Zo3NFTriangle[]>(kTriangleBlock));
        lastBlockUsed = 0;
    }
    return triangleBlocks.back()[lastBlockUsed++];
}

void Zo3NormalFinder::DropLastTriangle() {
    Zo3NFTriangle& last = triangleBlocks.back()[--lastBlockUsed];
    last.DeleteLinks();
    last = Zo3NFTriangle{};
}

std::int16_t Zo3NormalFinder::AddTriangle(const Zo3Point3D& a, const Zo3Point3D& b, const Zo3Point3D& c,
                                          const Zo3ColorRGBFloat32& colour) {
    if (status != 0) return status;
    // A corner that is not finite has no place in the ordered point set.
    if (!Finite(a) || !Finite(b) || !Finite(c)) return 0;
    bool stored = false;
    try {
        Zo3NFPoint* p0 = FindPoint(a);
        Zo3NFPoint* p1 = FindPoint(b);
        Zo3NFPoint* p2 = FindPoint(c);
        Zo3NFTriangle& t = NewTriangle();
        stored = true;
        t.points[0] = p0;
        t.points[1] = p1;
        t.points[2] = p2;
        t.id = t.netID = nextTriangleID++;
        t.colour = colour;
        // Every point is asked, whatever the earlier answers.
        const bool r0 = p0->AddTriangle(&t);
        const bool r1 = p1->AddTriangle(&t);
        const bool r2 = p2->AddTriangle(&t);
        if (r0 || r1 || r2) {
            t.RemoveFromNetwork();
            DropLastTriangle();
            return 0;
        }
        triangles.push_back(&t);
    } catch (const std::bad_alloc&) {
        if (stored) {
            triangleBlocks.back()[lastBlockUsed - 1].RemoveFromNetwork();
            DropLastTriangle();
        }
        status = 1;
    }
    return 0;
}

void Zo3NormalFinder::TraverseNet(Zo3NFTriangle* start, NetFindBehavior& behavior) {
    const std::uint32_t net = behavior.netID;
    std::vector<bool> ownMarks;
    if (!behavior.taken) ownMarks.resize(nextTriangleID);
    std::vector<bool>& taken = behavior.taken ? *behavior.taken : ownMarks;
    // The start is offered again by every neighbour that links back, which sets its flag from
    // that neighbour; it is still taken only once.
    auto done = [&taken, start](const Zo3NFTriangle* t) { return t != start && taken[t->id]; };
    std::vector<Zo3NFTriangle*> stack{start};
    while (!stack.empty()) {
        Zo3NFTriangle* u = stack.back();
        stack.pop_back();
        if (taken[u->id]) continue;
        taken[u->id] = true;
        u->netID = net;
        for (const auto& list : u->links) {
            for (const Zo3NFLink& l : list) {
                Zo3NFTriangle* n = l.triangle;
                if (done(n)) continue;
                n->orientation = l.agree ? u->orientation : !u->orientation;
                stack.push_back(n);
            }
        }
    }
}

void Zo3NormalFinder::TraverseNet(Zo3NFTriangle* start, EdgeDepthBehavior& behavior) {
    std::vector<Zo3NFTriangle*> stack{start};
    while (!stack.empty()) {
        Zo3NFTriangle* u = stack.back();
        stack.pop_back();
        if (u->visited != 0 || u->HasComplexEdge()) continue;
        behavior.MarkVisited(u);
        for (const auto& list : u->links) {
            if (list.size() != 1) continue;
            Zo3NFTriangle* n = list.front().triangle;
            if (n->visited == 0 && !n->HasComplexEdge()) stack.push_back(n);
        }
    }
}

void Zo3NormalFinder::TraverseNet(Zo3NFTriangle* start, IsolatedClosedBehavior& behavior) {
    std::vector<Zo3NFTriangle*> stack{start};
    while (!stack.empty()) {
        Zo3NFTriangle* u = stack.back();
        stack.pop_back();
        if (u->visited != 0) continue;
        if (!behavior.MarkVisited(u)) continue;
        for (const auto& list : u->links) {
            for (const Zo3NFLink& l : list) {
                if (l.triangle->visited == 0) stack.push_back(l.triangle);
            }
        }
    }
}

void Zo3NormalFinder::FindNetworks() {
    std::vector<bool> taken(nextTriangleID);
    for (Zo3NFTriangle* t : triangles) {
        if (t->netID != t->id) continue;
        NetFindBehavior behavior{t->id, &taken};
        TraverseNet(t, behavior);
        networks.push_back(t);
    }
}

void Zo3NormalFinder::FindMeshs() {
    std::uint32_t nextMeshID = 1;
    for (Zo3NFTriangle* t : triangles) {
        if (t->visited != 0 || !t->IsEdge()) continue;
        EdgeDepthBehavior behavior{nextMeshID, {}};
        TraverseNet(t, behavior);
        edgeMeshes.push_back({t, nextMeshID, 0.0f, behavior.metrics});
        ++nextMeshID;
    }
    for (Zo3NFTriangle* t : triangles) {
        if (t->visited != 0) continue;
        IsolatedClosedBehavior behavior{2, nextMeshID, {}};
        TraverseNet(t, behavior);
        closedMeshes.push_back({t, nextMeshID, 0.0f, behavior.metrics});
        ++nextMeshID;
    }
}

void Zo3NormalFinder::FindMeshFactors() {
    std::vector<Zo3NFMeshInfo*> infos;
    infos.reserve(edgeMeshes.size() + closedMeshes.size());
    for (Zo3NFMeshInfo& info : edgeMeshes) infos.push_back(&info);
    for (Zo3NFMeshInfo& info : closedMeshes) infos.push_back(&info);
    MeasureMeshes(infos);
}

void Zo3NormalFinder::FindMeshFactor(Zo3NFMeshInfo& info) {
    std::vector<Zo3NFMeshInfo*> infos{&info};
    MeasureMeshes(infos);
}

void Zo3NormalFinder::MeasureMeshes(std::vector<Zo3NFMeshInfo*>& infos) {
    // The slot of each mesh ID asked for; several records with one ID share a slot.
    std::uint32_t maxID = 0;
    for (const Zo3NFMeshInfo* info : infos) maxID = std::max(maxID, info->id);
    std::vector<int> slotOf(static_cast<std::size_t>(maxID) + 1, -1);
    int slots = 0;
    for (const Zo3NFMeshInfo* info : infos) {
        if (slotOf[info->id] < 0) slotOf[info->id] = slots++;
    }
    auto slotOfMesh = [&](std::uint32_t meshID) { return meshID <= maxID ? slotOf[meshID] : -1; };

    struct Sums {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        std::uint32_t n = 0;
        std::size_t lastPoint = 0;  // the point last counted, plus one
        Zo3Point3D centroid;
        float factor = 0.0f;
    };
    std::vector<Sums> sums(static_cast<std::size_t>(slots));

    // Centroids: every point of a mesh counted once, in set order.
    std::size_t pointIndex = 0;
    for (const auto& [position, point] : points) {
        ++pointIndex;
        for (const Zo3NFTriangle* t : point.triangles) {
            const int slot = slotOfMesh(t->meshID);
            if (slot < 0 || sums[slot].lastPoint == pointIndex) continue;
            Sums& s = sums[slot];
            s.lastPoint = pointIndex;
            s.x += position.x;
            s.y += position.y;
            s.z += position.z;
            ++s.n;
        }
    }
    for (Sums& s : sums) {
        const float n = static_cast<float>(s.n);
        s.centroid = {s.x / n, s.y / n, s.z / n};
    }

    // Six times the signed volume of the centroid's tetrahedron with each triangle.
    for (Zo3NFTriangle* t : triangles) {
        const int slot = slotOfMesh(t->meshID);
        if (slot < 0) continue;
        Sums& s = sums[slot];
        const Zo3Vector3D a = t->points[0]->position - s.centroid;
        const Zo3Vector3D b = t->points[1]->position - s.centroid;
        const Zo3Vector3D d = t->points[2]->position - s.centroid;
        const float v = d.Dot(a.Cross(b));
        if (std::fpclassify(v) != FP_NORMAL) continue;
        s.factor += t->orientation ? v : -v;
    }
    for (Zo3NFMeshInfo* info : infos) info->factor = sums[slotOf[info->id]].factor;
}

void Zo3NormalFinder::DeleteLinks() {
    for (auto& entry : points) entry.second.DeleteLinks();
    for (Zo3NFTriangle* t : triangles) t->DeleteLinks();
}
