/*
 * Turns level triangles into a one-tile Detour navigation mesh and answers nearest-point and path
 * questions on it. Impl::build runs the Recast stages in order and packs their result into a tile,
 * while from_tile starts from stored bytes that tile_fault has checked. Both end in Impl::open,
 * which gives a copy of the bytes to Detour and sets up the query object. Path requests go through
 * plan, which leaves its polygons in a buffer inside Impl. The next plan overwrites that buffer,
 * so find_path and find_polys use it up before they return.
 */
#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

// The header names PolyRef without including Detour, and references pass between the two types. A
// Detour built with 64-bit references stops the compile here instead of having its references cut
// short.
static_assert(sizeof(dtPolyRef) == sizeof(NavMesh::PolyRef));

namespace {

// A longer polygon path does not fit the buffer, and plan then reports it as Partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
// Nodes the path search may open. A search that runs out of them also ends as Partial.
constexpr int kQueryNodes = 4096;
// The default dtQueryFilter accepts a polygon that has at least one flag set, so this single bit
// is what makes a polygon usable.
constexpr unsigned short kWalkFlag = 1;

// Owns one Recast intermediate and frees it with its own function.
template <class T, void (*Free)(T*)>
struct RcPtr {
    T* p = nullptr;
    explicit RcPtr(T* ptr) : p(ptr) {}
    ~RcPtr() { Free(p); }
    // A copy would free the same Recast object twice.
    RcPtr(const RcPtr&) = delete;
    RcPtr& operator=(const RcPtr&) = delete;
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
};

// Returns false so that a caller can report and leave in one statement. The reason is dropped when
// error is null.
bool fail(std::string* error, const std::string& what) {
    if (error) {
        *error = what;
    }
    return false;
}

// Rounds up to a multiple of four, as Detour pads each part of a tile: 6 becomes 9, and clearing
// the low two bits gives 8, while 8 stays 8.
size_t align4(size_t n) {
    return (n + 3) & ~size_t(3);
}

// Comparisons with NaN are false, so a test such as v < min || v > max would let NaN pass. Callers
// need this test first.
bool finite3(const float* v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// A tile's parts in the layout addTile reads: the header, vertices, polygons,
// links, height details, detail vertices, detail triangles, bounding nodes and
// off-mesh connections.
constexpr size_t kTileParts = 9;
// Reads a tile's bytes in place without owning them. The header is a copy, and the offsets mean
// nothing until header_fault has filled them in.
struct TileView {
    const uint8_t* data = nullptr;
    dtMeshHeader h{};
    size_t offsets[kTileParts] = {};

    // Does no range check: the caller keeps index below the header's count for that part.
    const uint8_t* at(size_t part, size_t index, size_t stride) const { return data + offsets[part] + index * stride; }
    // Points lie in the box, with room for the height detail above and below it.
    bool inside(const float* v) const {
        if (!finite3(v)) {
            return false;
        }
        for (int k = 0; k < 3; ++k) {
            // A box from 0 to 3 on an axis gets a slack of 4, so values from -4 to 7 pass.
            float slack = 1.0f + (h.bmax[k] - h.bmin[k]);
            if (v[k] < h.bmin[k] - slack || v[k] > h.bmax[k] + slack) {
                return false;
            }
        }
        return true;
    }
    bool points_inside(size_t part, int count) const {
        for (int i = 0; i < count; ++i) {
            float v[3];
            // Copied out instead of cast, because raw bytes carry no promise of float alignment.
            std::memcpy(v, at(part, size_t(i), sizeof v), sizeof v);
            if (!inside(v)) {
                return false;
            }
        }
        return true;
    }
};

// The header's counts against the format and the file's size, and its bounds;
// the parts' offsets are set on the way.
std::string header_fault(TileView& tile, size_t size) {
    // Both names refer into the caller's view, so the offsets written below are what at() uses
    // afterwards.
    const dtMeshHeader& h = tile.h;
    size_t* offsets = tile.offsets;
    // Every count fits what the format can index (polygons and vertices by 16 bits).
    struct Count {
        const char* name;
        int value;
        int least;
        int most;
    };
    constexpr int k16 = 0xffff;
    // The order matters for the last entry, whose upper limit is polyCount, itself checked by
    // then. Refusing negative counts here also keeps the casts to size_t below from turning them
    // into huge sizes.
    for (const Count& c :
         {Count{"polyCount", h.polyCount, 1, k16}, Count{"vertCount", h.vertCount, 3, k16},
          Count{"maxLinkCount", h.maxLinkCount, 1, k16 * DT_VERTS_PER_POLYGON * 2},
          Count{"detailMeshCount", h.detailMeshCount, 0, k16}, Count{"detailVertCount", h.detailVertCount, 0, 1 << 24},
          Count{"detailTriCount", h.detailTriCount, 0, 1 << 24}, Count{"bvNodeCount", h.bvNodeCount, 0, 2 * k16},
          Count{"offMeshConCount", h.offMeshConCount, 0, k16}, Count{"offMeshBase", h.offMeshBase, 0, h.polyCount}}) {
        if (c.value < c.least || c.value > c.most) {
            return "the tile's " + std::string(c.name) + " " + std::to_string(c.value) + " is outside " +
                   std::to_string(c.least) + " to " + std::to_string(c.most);
        }
    }
    // Off-mesh connections take the last polygons of the tile: with 10 polygons and offMeshBase 8,
    // there must be exactly 2 connections.
    if (h.offMeshConCount != h.polyCount - h.offMeshBase) {
        return "the tile's off-mesh connections do not match its polygons";
    }
    // The order here fixes the part numbers passed to at(): 1 is vertices, 2 polygons, 4 height
    // details, 5 detail vertices, 6 detail triangles, 7 bounding nodes and 8 off-mesh connections.
    const size_t sizes[] = {align4(sizeof(dtMeshHeader)),
                            align4(sizeof(float) * 3 * size_t(h.vertCount)),
                            align4(sizeof(dtPoly) * size_t(h.polyCount)),
                            align4(sizeof(dtLink) * size_t(h.maxLinkCount)),
                            align4(sizeof(dtPolyDetail) * size_t(h.detailMeshCount)),
                            align4(sizeof(float) * 3 * size_t(h.detailVertCount)),
                            align4(4 * size_t(h.detailTriCount)),
                            align4(sizeof(dtBVNode) * size_t(h.bvNodeCount)),
                            align4(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount))};
    size_t total = 0;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        // Each part starts where the one before it ends, so the last sum is the size the whole
        // tile must have.
        offsets[i] = total;
        total += sizes[i];
    }
    // The match is exact: spare bytes at the end are refused just like missing ones.
    if (total != size) {
        return "the tile's counts need " + std::to_string(total) + " bytes, the file holds " + std::to_string(size);
    }
    // The bounds are a real box, and quantised against them every point fits 16 bits.
    if (!finite3(h.bmin) || !finite3(h.bmax) || !std::isfinite(h.bvQuantFactor) || !(h.bvQuantFactor > 0)) {
        return "the tile's bounds are not numbers";
    }
    // The negated comparisons refuse NaN as well. With a factor of 5, which is one over a 0.2
    // cell, a side must stay under 65000 / 5 = 13000.
    for (int k = 0; k < 3; ++k) {
        float extent = h.bmax[k] - h.bmin[k];
        if (!(extent >= 0) || !(extent < 1e6f) || !(h.bvQuantFactor * extent < 65000.0f) ||
            std::fabs(h.bmin[k]) > 1e6f) {
            return "the tile's bounds are out of range";
        }
    }
    // A flat level may have no height at all, so the vertical side is left out of this test.
    if (!(h.bmax[0] - h.bmin[0] > 0) || !(h.bmax[2] - h.bmin[2] > 0)) {
        return "the tile covers no ground";
    }
    return {};
}

// Checks one polygon and everything a query reaches through it. Needs the offsets and counts that
// header_fault has already accepted.
std::string polygon_fault(const TileView& tile, int i) {
    dtPoly p;
    std::memcpy(&p, tile.at(2, size_t(i), sizeof p), sizeof p);
    const bool link = p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
    const std::string which = "polygon " + std::to_string(i);
    // The type is a two-bit field, so values past the off-mesh type can occur. Ground polygons
    // must come before offMeshBase and off-mesh ones from it onward.
    if (p.getType() > DT_POLYTYPE_OFFMESH_CONNECTION || link != (i >= tile.h.offMeshBase)) {
        return which + " is of the wrong type";
    }
    // An off-mesh connection is a segment with two ends; a ground polygon needs at least a
    // triangle.
    if (link ? p.vertCount != 2 : p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON) {
        return which + " has " + std::to_string(p.vertCount) + " vertices";
    }
    for (int j = 0; j < p.vertCount; ++j) {
        if (p.verts[j] >= tile.h.vertCount) {
            return which + " names vertex " + std::to_string(p.verts[j]) + " of " + std::to_string(tile.h.vertCount);
        }
        // A neighbour is stored as its index plus one, with 0 for none, so a value equal to
        // polyCount still names the last polygon. Edges marked DT_EXT_LINK lead to another tile
        // and hold no index.
        unsigned nei = p.neis[j];
        if (!(nei & DT_EXT_LINK) && nei > unsigned(tile.h.polyCount)) {
            return which + " names neighbour " + std::to_string(nei - 1) + " of " + std::to_string(tile.h.polyCount);
        }
    }
    // Height detail belongs to ground polygons, so an off-mesh connection is done here.
    if (link) {
        return {};
    }
    if (i >= tile.h.detailMeshCount) {
        return which + " has no height detail";
    }
    dtPolyDetail d;
    std::memcpy(&d, tile.at(4, size_t(i), sizeof d), sizeof d);
    // The bases are 32-bit. Widening them first keeps a base near the top of that range from
    // wrapping round to a small sum where size_t has 64 bits.
    if (size_t(d.vertBase) + d.vertCount > size_t(tile.h.detailVertCount) ||
        size_t(d.triBase) + d.triCount > size_t(tile.h.detailTriCount)) {
        return which + "'s height detail lies outside the tile";
    }
    // Detour finds the nearest point of a polygon on its detail triangles'
    // boundary edges, and reads a null point when there are none.
    bool boundary = false;
    for (unsigned t = 0; t < d.triCount; ++t) {
        const uint8_t* tri = tile.at(6, size_t(d.triBase) + t, 4);
        for (int c = 0; c < 3; ++c) {
            // Corner numbers below the polygon's vertCount name its own vertices and the rest its
            // detail vertices. With 5 and 2 of them, 0 to 6 are valid.
            if (tri[c] >= p.vertCount + d.vertCount) {
                return which + "'s height detail names a vertex it does not have";
            }
            // The fourth byte of a detail triangle packs the flags of its three edges.
            boundary = boundary || (dtGetDetailTriEdgeFlags(tri[3], c) & DT_DETAIL_EDGE_BOUNDARY) != 0;
        }
    }
    if (!boundary) {
        return which + "'s height detail has no boundary edge";
    }
    return {};
}

// Detour trusts a tile whole: its counts place the arrays (a count past the
// data makes addTile write beyond it) and its indices are followed unchecked
// by every query. So a stored tile is checked here, in the layout addTile
// reads, before Detour sees it. Empty when it is sound, else what is wrong.
std::string tile_fault(const uint8_t* data, size_t size) {
    // Must come before the header is copied out, since that copy reads sizeof(dtMeshHeader) bytes.
    // An empty tile ends here too.
    if (size < sizeof(dtMeshHeader)) {
        return "the tile is shorter than its header";
    }
    TileView tile;
    tile.data = data;
    std::memcpy(&tile.h, data, sizeof tile.h);
    const dtMeshHeader& h = tile.h;
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
        return "the tile is not a Detour tile of version " + std::to_string(DT_NAVMESH_VERSION);
    }
    // Every later check reads through the offsets and counts settled here, so this one has to pass
    // first.
    if (std::string fault = header_fault(tile, size); !fault.empty()) {
        return fault;
    }
    // Parts 1 and 5 are the polygon vertices and the detail vertices.
    if (!tile.points_inside(1, h.vertCount) || !tile.points_inside(5, h.detailVertCount)) {
        return "a vertex of the tile lies outside its bounds";
    }
    for (int i = 0; i < h.polyCount; ++i) {
        if (std::string fault = polygon_fault(tile, i); !fault.empty()) {
            return fault;
        }
    }
    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode n;
        std::memcpy(&n, tile.at(7, size_t(i), sizeof n), sizeof n);
        // A leaf holds a polygon index. An inner node holds a negative number, the count of nodes
        // to skip when its box is missed, so with 7 nodes anything below -7 is refused.
        if (n.i >= h.polyCount || n.i < -h.bvNodeCount) {
            return "bounding node " + std::to_string(i) + " names polygon " + std::to_string(n.i);
        }
    }
    for (int i = 0; i < h.offMeshConCount; ++i) {
        dtOffMeshConnection c;
        std::memcpy(&c, tile.at(8, size_t(i), sizeof c), sizeof c);
        // Connection i must point back at its own polygon, offMeshBase + i. pos holds both end
        // points in a row, hence the second test at pos + 3.
        if (c.poly != h.offMeshBase + i || !tile.inside(c.pos) || !tile.inside(c.pos + 3) || !std::isfinite(c.rad) ||
            !(c.rad >= 0) || !(c.rad < 1e6f)) {
            return "off-mesh connection " + std::to_string(i) + " is malformed";
        }
    }
    return {};
}

}  // namespace

// Holds the Detour objects and the buffers that queries write into. Because those buffers are
// shared, two queries on one mesh must not run at the same time.
struct NavMesh::Impl {
    NavBuildSettings settings;
    // Once open succeeds, this also owns the tile bytes given to Detour, which are separate from
    // the tile vector below.
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    int polygons = 0;
    // The Detour tile as built: what a bake stores and loads back.
    std::vector<uint8_t> tile;
    // Sized once and reused, so that a path request does not allocate its working space each time.
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(kMaxPathPolys);
    std::vector<float> straight = std::vector<float>(kMaxCorners * 3);

    // The query points into the mesh, so it goes first. Either may still be null after a failed
    // build, which Detour's free functions accept.
    ~Impl() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }

    // Voxelises the triangles, strips what the agent cannot use, and turns the remaining floor
    // into regions, contours, polygons and at last a Detour tile. Each stage reads the one before,
    // so the order is fixed, and the first failure ends the build with its own reason.
    bool build(const NavBuildInput& in, std::string* error) {
        const NavBuildSettings& s = settings;
        int nv = int(in.vertices.size());
        int nt = int(in.indices.size() / 3);
        if (nt == 0) {
            return fail(error, "no geometry is marked for the navigation mesh");
        }
        // Reads the vertices as one run of floats, which relies on vec3 being three packed floats.
        // The test above also guards the access to element 0.
        const float* verts = &in.vertices[0].x;
        // False turns off Recast's logging and timing.
        rcContext ctx(false);
        rcConfig cfg{};
        cfg.cs = s.cell_size;
        cfg.ch = s.cell_height;
        cfg.walkableSlopeAngle = s.agent_slope;
        // Recast wants the agent in whole cells. Height and radius round up and climb rounds down,
        // so the voxel agent is no more able than the real one. With the default settings that
        // gives 2.0 / 0.1 = 20, 0.4 / 0.1 = 4 and 0.5 / 0.2 = 2.5, raised to 3.
        cfg.walkableHeight = int(std::ceil(s.agent_height / cfg.ch));
        cfg.walkableClimb = int(std::floor(s.agent_climb / cfg.ch));
        cfg.walkableRadius = int(std::ceil(s.agent_radius / cfg.cs));
        // Given in cells: 12 units at a cell size of 0.2 make 60.
        cfg.maxEdgeLen = int(12.0f / cfg.cs);
        cfg.maxSimplificationError = 1.3f;
        // Both areas count cells. At a cell size of 0.2, isolated regions under 64 cells (2.56
        // square units) are dropped, and those under 400 cells (16 square units) are merged into a
        // neighbour where possible.
        cfg.minRegionArea = 8 * 8;
        cfg.mergeRegionArea = 20 * 20;
        cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
        cfg.detailSampleDist = cfg.cs * 6;
        cfg.detailSampleMaxError = cfg.ch;
        // The bounds cover the blocking triangles too, and the grid size is worked out from them,
        // so this call comes first.
        rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

        RcPtr<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
        if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
            return fail(error, "the level is too large for one navigation tile");
        }
        // Walkable surfaces get the walkable area where their slope allows; the rest only blocks.
        std::vector<unsigned char> areas(size_t(nt), RC_NULL_AREA);
        std::vector<int> walk_tris;
        std::vector<int> walk_index;
        for (int i = 0; i < nt; ++i) {
            // A triangle past the end of walkable counts as blocking.
            if (i < int(in.walkable.size()) && in.walkable[size_t(i)]) {
                walk_index.push_back(i);
                walk_tris.insert(walk_tris.end(), in.indices.begin() + i * 3, in.indices.begin() + i * 3 + 3);
            }
        }
        std::vector<unsigned char> walk_areas(walk_index.size(), RC_NULL_AREA);
        // Compares the upward part of each normal with the cosine of the slope limit, so the
        // winding matters: a walkable triangle wound to face down stays unwalkable.
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, walk_tris.data(), int(walk_index.size()),
                                walk_areas.data());
        // Carries the results back to the full list. If triangles 0 and 2 are walkable, walk_index
        // is {0, 2} and walk_areas[1] lands in areas[2].
        for (size_t k = 0; k < walk_index.size(); ++k) {
            areas[size_t(walk_index[k])] = walk_areas[k];
        }
        // Blocking triangles are rasterised as well, with the null area, so that walls and
        // ceilings fill the space they take.
        if (!rcRasterizeTriangles(&ctx, verts, nv, in.indices.data(), areas.data(), nt, *solid, cfg.walkableClimb)) {
            return fail(error, "rasterising the geometry failed");
        }
        // This filter makes low obstacles within the climb height walkable, so it runs before the
        // two that take walkability away. Run after them, it could hand back spans they had
        // removed.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

        RcPtr<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
        // Erosion pulls the floor in by the agent's radius, so a path for its centre keeps clear
        // of walls. It has to come before the distance field and the regions, which are built from
        // what is left.
        if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
            !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
            !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
            return fail(error, "building the walkable regions failed");
        }
        RcPtr<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
        if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
            return fail(error, "tracing the region contours failed");
        }
        RcPtr<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
        if (!rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
            return fail(error, "building the polygons failed");
        }
        RcPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
        if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
            return fail(error, "building the height detail failed");
        }
        // Recast can succeed with no polygons, for instance when erosion eats a narrow floor.
        // Without this test dtCreateNavMeshData would refuse, under a message about too many
        // vertices.
        if (pmesh->npolys == 0) {
            return fail(error, "no walkable surface is large enough for the agent");
        }
        for (int i = 0; i < pmesh->npolys; ++i) {
            // A polygon left with no flags is shut out of every query by the filter.
            pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
        }

        dtNavMeshCreateParams params{};
        params.verts = pmesh->verts;
        params.vertCount = pmesh->nverts;
        params.polys = pmesh->polys;
        params.polyAreas = pmesh->areas;
        params.polyFlags = pmesh->flags;
        params.polyCount = pmesh->npolys;
        params.nvp = pmesh->nvp;
        params.detailMeshes = dmesh->meshes;
        params.detailVerts = dmesh->verts;
        params.detailVertsCount = dmesh->nverts;
        params.detailTris = dmesh->tris;
        params.detailTriCount = dmesh->ntris;
        // These three are in world units, not the cell counts used above. The mesh vertices are
        // still in cells, and bmin, cs and ch let Detour turn them into positions.
        params.walkableHeight = s.agent_height;
        params.walkableRadius = s.agent_radius;
        params.walkableClimb = s.agent_climb;
        rcVcopy(params.bmin, pmesh->bmin);
        rcVcopy(params.bmax, pmesh->bmax);
        params.cs = cfg.cs;
        params.ch = cfg.ch;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&params, &data, &size)) {
            return fail(error, "the navigation mesh has too many vertices for one tile");
        }
        // Copied before open, because Detour links the polygons inside the buffer it is given and
        // because open may free it.
        tile.assign(data, data + size);
        return open(data, size, error);
    }

    // Takes the tile (allocated with dtAlloc) whatever happens.
    bool open(unsigned char* data, int size, std::string* error) {
        mesh = dtAllocNavMesh();
        // The flag makes Detour free the data with the mesh, but only once it has accepted it.
        // After a refusal the buffer is still ours, so it is freed here.
        if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
            dtFree(data);
            return fail(error, "Detour refused the navigation mesh");
        }
        query = dtAllocNavMeshQuery();
        // No dtFree on this path: the mesh owns the data by now, and ~Impl releases both.
        if (dtStatusFailed(query->init(mesh, kQueryNodes))) {
            return fail(error, "Detour could not set up its query");
        }
        // The cast picks the const getTile, as Detour keeps the other overload private.
        const dtMeshTile* t = static_cast<const dtNavMesh*>(mesh)->getTile(0);
        polygons = t && t->header ? t->header->polyCount : 0;
        return true;
    }
};

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::build(const NavBuildInput& input, const NavBuildSettings& settings,
                                        std::string* error) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<NavMesh> out(new NavMesh());
    out->impl_->settings = settings;
    if (!out->impl_->build(input, error)) {
        return nullptr;
    }
    return out;
}

std::unique_ptr<NavMesh> NavMesh::from_tile(const std::vector<uint8_t>& tile, const NavBuildSettings& settings,
                                            std::string* error) {
    // Runs before Detour gets any of the bytes.
    if (std::string fault = tile_fault(tile.data(), tile.size()); !fault.empty()) {
        fail(error, fault);
        return nullptr;
    }
    std::unique_ptr<NavMesh> out(new NavMesh());
    out->impl_->settings = settings;
    out->impl_->tile = tile;
    // Detour will release this buffer with dtFree, so it must come from dtAlloc and cannot be the
    // vector's own memory.
    auto* data = static_cast<unsigned char*>(dtAlloc(int(tile.size()), DT_ALLOC_PERM));
    std::copy(tile.begin(), tile.end(), data);
    if (!out->impl_->open(data, int(tile.size()), error)) {
        return nullptr;
    }
    return out;
}

const std::vector<uint8_t>& NavMesh::tile() const {
    return impl_->tile;
}

const NavBuildSettings& NavMesh::settings() const {
    return impl_->settings;
}
int NavMesh::polygon_count() const {
    return impl_->polygons;
}

vec3 NavMesh::query_extents() const {
    const NavBuildSettings& s = impl_->settings;
    // These are half sizes. The default agent of radius 0.5 and height 2 gets 1 to each side and 2
    // up and down; a radius of 0.8 widens the side to 1.6.
    float side = std::max(1.0f, s.agent_radius * 2);
    return {side, s.agent_height, side};
}

std::optional<std::pair<NavMesh::PolyRef, vec3>> NavMesh::nearest_poly(vec3 point, vec3 extents) {
    dtPolyRef ref = 0;
    vec3 nearest(0.0f);
    // Detour reports success with a zero reference when the box holds no polygon, so both outcomes
    // have to be tested.
    if (dtStatusFailed(impl_->query->findNearestPoly(&point.x, &extents.x, &impl_->filter, &ref, &nearest.x)) || !ref) {
        return std::nullopt;
    }
    return std::make_pair(PolyRef(ref), nearest);
}

std::optional<vec3> NavMesh::sample_position(vec3 point, float max_distance) {
    // Written this way round so that NaN is refused along with zero and negative distances.
    if (!(max_distance > 0)) {
        return std::nullopt;
    }
    auto hit = nearest_poly(point, vec3(max_distance));
    // Detour searches a box; the distance asked for is a sphere.
    if (!hit || glm::distance(hit->second, point) > max_distance) {
        return std::nullopt;
    }
    return hit->second;
}

// Finds the polygons from a start already on the mesh to the one nearest target. The first count
// entries of the shared buffer hold them, and end is the point the path really reaches. On
// Invalid, count is 0 and end is left untouched.
NavPathStatus NavMesh::plan(PolyRef start_ref, vec3 start, vec3 target, int& count, vec3& end) {
    count = 0;
    auto goal = nearest_poly(target, query_extents());
    if (!start_ref || !goal) {
        return NavPathStatus::Invalid;
    }
    dtStatus status = impl_->query->findPath(start_ref, goal->first, &start.x, &goal->second.x, &impl_->filter,
                                             impl_->polys.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) {
        count = 0;
        return NavPathStatus::Invalid;
    }
    // When the goal cannot be reached, Detour still returns a path to the polygon it found nearest
    // to it, so the last polygon tells whether the goal was met.
    dtPolyRef last = impl_->polys[size_t(count - 1)];
    end = goal->second;
    if (last != goal->first) {
        // Ends as near the goal as the last reachable polygon gets.
        impl_->query->closestPointOnPoly(last, &goal->second.x, &end.x, nullptr);
    }
    // Detour's partial, buffer-too-small and out-of-nodes all mean the goal was not reached.
    bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || dtStatusDetail(status, DT_BUFFER_TOO_SMALL) ||
                   dtStatusDetail(status, DT_OUT_OF_NODES) || last != goal->first;
    return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

NavPathStatus NavMesh::find_polys(PolyRef start_ref, vec3 start, vec3 target, std::vector<PolyRef>& polys, vec3& end) {
    int count = 0;
    NavPathStatus status = plan(start_ref, start, target, count, end);
    // On Invalid count is 0, which leaves polys empty.
    polys.assign(impl_->polys.begin(), impl_->polys.begin() + count);
    return status;
}

// Snaps the start to the mesh, plans the polygons, then pulls a straight line through them to get
// the corners. Clearing first means an Invalid result leaves no old corners behind.
NavPathStatus NavMesh::find_path(vec3 from, vec3 to, std::vector<vec3>& corners) {
    corners.clear();
    auto start = nearest_poly(from, query_extents());
    if (!start) {
        return NavPathStatus::Invalid;
    }
    int count = 0;
    vec3 end(0.0f);
    NavPathStatus status = plan(start->first, start->second, to, count, end);
    if (status == NavPathStatus::Invalid) {
        return status;
    }
    int n = 0;
    // n starts at 0, so a call that yields nothing gives no corners.
    impl_->query->findStraightPath(&start->second.x, &end.x, impl_->polys.data(), count, impl_->straight.data(),
                                   nullptr, nullptr, &n, kMaxCorners);
    corners.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        corners[size_t(i)] = {impl_->straight[size_t(i * 3)], impl_->straight[size_t(i * 3 + 1)],
                              impl_->straight[size_t(i * 3 + 2)]};
    }
    return status;
}

NavPath NavMesh::find_path(vec3 from, vec3 to) {
    NavPath path;
    path.status = find_path(from, to, path.corners);
    return path;
}

std::pair<vec3, vec3> NavMesh::bounds() const {
    vec3 lo(0.0f);
    vec3 hi(0.0f);
    bool any = false;
    const dtNavMesh& m = *impl_->mesh;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* tile = m.getTile(i);
        if (!tile || !tile->header) {
            continue;
        }
        const vec3 tile_lo(tile->header->bmin[0], tile->header->bmin[1], tile->header->bmin[2]);
        const vec3 tile_hi(tile->header->bmax[0], tile->header->bmax[1], tile->header->bmax[2]);
        // The first tile replaces the zeros instead of joining them; otherwise a level lying from
        // 10 to 20 would get a box reaching back to the origin. With no tile, both corners stay
        // zero.
        lo = any ? glm::min(lo, tile_lo) : tile_lo;
        hi = any ? glm::max(hi, tile_hi) : tile_hi;
        any = true;
    }
    return {lo, hi};
}

// Returns three points for each height detail triangle, so the list follows the detailed surface
// and not the flat polygons.
std::vector<vec3> NavMesh::debug_triangles() const {
    std::vector<vec3> out;
    const dtNavMesh& m = *impl_->mesh;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* tile = m.getTile(i);
        if (!tile || !tile->header) {
            continue;
        }
        for (int j = 0; j < tile->header->polyCount; ++j) {
            const dtPoly& p = tile->polys[j];
            if (p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) {
                // An off-mesh connection has no surface and no height detail to read.
                continue;
            }
            const dtPolyDetail& pd = tile->detailMeshes[j];
            for (int k = 0; k < pd.triCount; ++k) {
                const unsigned char* t = &tile->detailTris[(pd.triBase + unsigned(k)) * 4];
                for (int c = 0; c < 3; ++c) {
                    // Corner numbers past the polygon's own vertices go on into its detail
                    // vertices: with 4 vertices, corner 5 is detail vertex vertBase + 1.
                    const float* v = t[c] < p.vertCount ? &tile->verts[p.verts[t[c]] * 3]
                                                        : &tile->detailVerts[(pd.vertBase + t[c] - p.vertCount) * 3];
                    out.push_back({v[0], v[1], v[2]});
                }
            }
        }
    }
    return out;
}

dtNavMesh& NavMesh::detour_mesh() {
    return *impl_->mesh;
}
// This is the same object that find_path and plan use.
dtNavMeshQuery& NavMesh::query() {
    return *impl_->query;
}
const dtQueryFilter& NavMesh::filter() const {
    return impl_->filter;
}
