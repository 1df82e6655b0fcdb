/*
 * Checks mesh generation, OBJ parsing, text layout and screen sizing by calling them directly and
 * comparing numbers, with nothing drawn. The mesh tests walk the index list three at a time, so
 * they judge triangles as they would be drawn, not loose vertices. Layout tests need an installed
 * font and compare layouts with each other, because glyph sizes depend on which font is found. The
 * last test fixes how a pixel size maps to the screen size the game works with.
 */
#include <gtest/gtest.h>

#include "platform/render/FontAtlas.h"
#include "platform/render/MeshGeometry.h"
#include "platform/render/MeshName.h"
#include "platform/window/Window.h"

namespace wy::render {
namespace {

TEST(MeshGeometry, GeneratedShapesAreUnitSizedCentredAndFaceOutwards) {
    for (std::string_view name : MeshName::kGenerated) {
        MeshGeometry m;
        ASSERT_TRUE(GenerateMesh(name, m)) << name;
        ASSERT_FALSE(m.indices.empty()) << name;
        // Both corners start far outside a unit shape, so the first vertex replaces them and the
        // box never includes a made-up point.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        bool flat = name == "plane";
        EXPECT_NEAR(hi.x - lo.x, 1.f, 1e-4f) << name;
        EXPECT_NEAR(hi.y - lo.y, flat ? 0.f : 1.f, 1e-4f) << name;
        EXPECT_NEAR(hi.z - lo.z, 1.f, 1e-4f) << name;
        // Opposite corners of a box centred on the origin cancel out: (-0.5, -0.5, -0.5) plus
        // (0.5, 0.5, 0.5) is zero.
        EXPECT_NEAR(glm::length(lo + hi), 0.f, 1e-4f) << name << " is centred";
        // Every shape is convex around its centre, so each triangle winds counter-clockwise seen from
        // outside (math sense) and its normals agree with its face. The wedge's slope runs through the
        // centre, so it may only be level with it.
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                             &c = m.vertices[m.indices[i + 2]];
            Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            // A triangle collapsed to a line or point has a zero cross product, so it faces
            // nowhere and would fail the strict normal check below.
            if (glm::length(face) < 1e-9f) continue;
            Vec3 centroid = (a.position + b.position + c.position) / 3.f;
            if (!flat) {
                EXPECT_GE(glm::dot(face, centroid), -1e-6f) << name << " triangle " << i / 3;
            }
            EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.f) << name << " triangle " << i / 3;
        }
    }
    MeshGeometry none;
    EXPECT_FALSE(GenerateMesh("teapot", none));
}

TEST(MeshGeometry, ObjFilesReadFacesNormalsAndBlendShapes) {
    // A square of two corners' worth of faces, a quad fanned into two triangles, negative indices, and a
    // shape that lifts one corner.
    const char* obj = R"(# lid
o Lid
v 0 0 0
v 1 0 0
v 1 0 1
v 0 0 1
vt 0 0
vn 0 1 0
f 1/1/1 2/1/1 3/1/1 4/1/1
f -4 -2 -1
o blend.open
v 0 0 0
v 1 0 0
v 1 2 1
v 0 0 1
)";
    MeshGeometry m;
    std::string error;
    ASSERT_TRUE(ParseObj(obj, m, error)) << error;
    // The quad fans into two triangles, six indices, and the second face adds three. With four
    // positions read, -4 -2 -1 means corners 1, 3 and 4.
    EXPECT_EQ(m.indices.size(), 9u) << "a quad and a triangle";
    EXPECT_EQ(m.vertices.front().normal, Vec3(0, 1, 0));
    ASSERT_EQ(m.blendShapes.size(), 1u);
    EXPECT_EQ(m.blendShapes[0].name, "open");
    EXPECT_EQ(m.BlendShapeIndex("open"), 0);
    EXPECT_EQ(m.BlendShapeIndex("shut"), -1);
    // Deltas run parallel to the output vertices, whose order may differ from the file's, so the
    // lifted corner is found by position. It goes from (1, 0, 1) to (1, 2, 1), a delta of (0, 2,
    // 0).
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        bool lifted = m.vertices[i].position == Vec3(1, 0, 1);
        EXPECT_EQ(m.blendShapes[0].deltas[i], lifted ? Vec3(0, 2, 0) : Vec3(0.f)) << i;
    }
    // A box around both shapes measures 1 by 2 by 1, with half its diagonal about 1.22; the flat
    // square alone gives about 0.71.
    EXPECT_GT(m.boundsRadius, 1.2f) << "the bounds hold the open shape too";

    struct Bad {
        const char* text;
        const char* error;
    };
    // The whole message is compared, so its wording and line number are part of what the parser
    // promises. In the first case corner 3 points past the two positions read.
    for (const Bad& bad : {Bad{"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "line 3: bad face corner \"3\""},
                           Bad{"v 0 0 x\n", "line 1: not a number: x"}, Bad{"v 0 0 0\n", "no faces"},
                           Bad{"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\no blend.up\nv 0 0 0\n",
                               "blend shape \"up\" has 1 positions, the mesh 3"}}) {
        MeshGeometry out;
        std::string why;
        EXPECT_FALSE(ParseObj(bad.text, out, why)) << bad.text;
        EXPECT_EQ(why, bad.error);
    }
}

TEST(MeshGeometry, WeldingKeepsTrianglesOverSharedCorners) {
    MeshGeometry cube;
    ASSERT_TRUE(GenerateMesh("cube", cube));
    // Welding may renumber vertices but must keep the index order, which is why positions are
    // compared index by index.
    MeshGeometry welded = cube.WeldedPositions();
    EXPECT_EQ(welded.vertices.size(), 8u);
    ASSERT_EQ(welded.indices.size(), cube.indices.size());
    for (size_t i = 0; i < cube.indices.size(); ++i)
        EXPECT_EQ(welded.vertices[welded.indices[i]].position, cube.vertices[cube.indices[i]].position);
}

TEST(FontAtlas, LinesWrapAtSpacesAndAlign) {
    FontAtlas font;
    std::string error;
    std::filesystem::path path = FontAtlas::DefaultFontPath();
    if (path.empty()) GTEST_SKIP() << "no font installed";
    ASSERT_TRUE(font.Load(path, error)) << error;
    TextLayout one = font.Layout("Bricks 12", 48.f);
    EXPECT_NEAR(one.size.y, font.LineHeight(48.f), 1e-3f);
    EXPECT_EQ(one.quads.size(), 8u) << "a quad per visible glyph, none for the space";

    // At 70% of its own width the text can't stay on one line, and the space is its one place to
    // break.
    TextLayout wrapped = font.Layout("Bricks 12", 48.f, one.size.x * 0.7f);
    EXPECT_NEAR(wrapped.size.y, 2.f * font.LineHeight(48.f), 1e-3f) << "too wide: the second word moves down";
    EXPECT_LT(wrapped.size.x, one.size.x);
    // The last argument, 1, aligns right. The first quad is the lone "a", whose right edge would
    // stop well short of "bb" if the lines began together.
    TextLayout twoLines = font.Layout("a\nbb", 48.f, 0.f, 1.f);
    float lineRight = 0.f;
    for (const GlyphQuad& q : twoLines.quads) lineRight = std::max(lineRight, q.max.x);
    EXPECT_NEAR(twoLines.quads[0].max.x, lineRight, 4.f) << "right-aligned lines end together";

    FontAtlas missing;
    EXPECT_FALSE(missing.Load("/no/such/font.ttf", error));
    EXPECT_TRUE(missing.Layout("text", 48.f).quads.empty()) << "without a font, text is skipped";
    size_t i = 0;
    // The three bytes carry the bits 0x2, 0x02 and 0x2C, which join to 0x20AC. The index is the
    // read position, so it is set back to 0 before the next string.
    EXPECT_EQ(NextCodepoint("\xE2\x82\xAC", i), 0x20ACu);
    i = 0;
    EXPECT_EQ(NextCodepoint("\xE2\x82", i), 0xFFFDu) << "a cut sequence reads as a replacement";
}

TEST(Window, TheGameSeesTheReferenceCanvasAtScaleOne) {
    struct Case {
        int pixelsW, pixelsH, screenW, screenH;
    };
    // The expected sizes divide the pixels by the smaller of width/1080 and height/1920, so
    // neither side drops below the reference. For 960x540 that is 540/1920 = 0.28125, giving
    // 3413x1920.
    for (Case c : {Case{540, 960, 1080, 1920}, Case{1080, 1920, 1080, 1920}, Case{1080, 2400, 1080, 2400},
                   Case{1000, 1000, 1920, 1920}, Case{960, 540, 3413, 1920}}) {
        int w = 0, h = 0;
        Window::ScreenSizeFor(c.pixelsW, c.pixelsH, w, h);
        EXPECT_EQ(w, c.screenW) << c.pixelsW << "x" << c.pixelsH;
        EXPECT_EQ(h, c.screenH) << c.pixelsW << "x" << c.pixelsH;
    }
}

}  // namespace
}  // namespace wy::render
