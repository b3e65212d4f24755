/*
 * Constants, enums and plain structs from which device calls are built, with a few small helpers
 * that pack codes or test results. Enums are unscoped with a 32-bit base, so flags can be combined
 * with | and passed as the uint32_t arguments of the device methods. Structs start from fixed
 * defaults, many of them zero, and the caller or the device fills in the rest. The vertex structs
 * and their FVF codes describe the same bytes and have to change together.
 */
#pragma once
// The numeric vocabulary of our Direct3D-9-shaped device: formats, pools, usages,
// states, primitive types and result codes keep Direct3D's values so that the
// graphics code reads like the device it was written for and its logs print the
// same numbers.
#include <cstddef>
#include <cstdint>

struct SDL_Window;

namespace gfx {

using Result = int32_t;
using NativeWindow = SDL_Window;

constexpr Result OK = 0;
// The error codes have their top bit set, so the cast to a signed Result makes them negative:
// 0x8876086C becomes -2005530516.
constexpr Result ERR_OUTOFVIDEOMEMORY = static_cast<Result>(0x8876017CU);
constexpr Result ERR_WASSTILLDRAWING = static_cast<Result>(0x8876021CU);
constexpr Result ERR_DRIVERINTERNALERROR = static_cast<Result>(0x88760827U);
constexpr Result ERR_NOTFOUND = static_cast<Result>(0x88760866U);
constexpr Result ERR_MOREDATA = static_cast<Result>(0x88760867U);
constexpr Result ERR_DEVICELOST = static_cast<Result>(0x88760868U);
constexpr Result ERR_DEVICENOTRESET = static_cast<Result>(0x88760869U);
constexpr Result ERR_NOTAVAILABLE = static_cast<Result>(0x8876086AU);
constexpr Result ERR_INVALIDCALL = static_cast<Result>(0x8876086CU);
constexpr Result ERR_INVALIDDATA = static_cast<Result>(0x88760B59U);
constexpr Result ERR_OUTOFMEMORY = static_cast<Result>(0x8007000EU);
constexpr Result ERR_FAIL = static_cast<Result>(0x80004005U);

// Tests the sign only, so a positive code counts as success just as OK does.
inline bool failed(Result r) { return r < 0; }
inline bool succeeded(Result r) { return r >= 0; }

// The first character lands in the lowest byte: 'D','X','T','1' gives 0x31545844. Going through
// uint8_t keeps a negative char from spreading its sign bits over the other bytes.
constexpr uint32_t makeFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

// Small numbers and four-character codes share this one value range, so a Format is to be compared
// as a whole and is no index into a table. Channel names run from the highest bits to the lowest:
// in A8R8G8B8 alpha is the top byte of the 32-bit pixel.
enum Format : uint32_t {
    FMT_UNKNOWN = 0,
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
    FMT_R5G6B5 = 23,
    FMT_X1R5G5B5 = 24,
    FMT_A1R5G5B5 = 25,
    FMT_A4R4G4B4 = 26,
    FMT_X4R4G4B4 = 30,
    FMT_D24S8 = 75,
    FMT_D16 = 80,
    FMT_DXT1 = makeFourCC('D', 'X', 'T', '1'),
    FMT_DXT2 = makeFourCC('D', 'X', 'T', '2'),
    FMT_DXT3 = makeFourCC('D', 'X', 'T', '3'),
    FMT_DXT4 = makeFourCC('D', 'X', 'T', '4'),
    FMT_DXT5 = makeFourCC('D', 'X', 'T', '5'),
};

// As in Direct3D, default-pool objects have to be released before a device reset, while managed
// ones survive it.
enum Pool : uint32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2, POOL_SCRATCH = 3 };

enum Usage : uint32_t {
    USAGE_RENDERTARGET = 0x1,
    USAGE_DEPTHSTENCIL = 0x2,
    USAGE_WRITEONLY = 0x8,
    USAGE_DYNAMIC = 0x200,
};

enum ResourceType : uint32_t { RTYPE_SURFACE = 1, RTYPE_TEXTURE = 3 };

enum DeviceType : uint32_t { DEVTYPE_HAL = 1, DEVTYPE_REF = 2, DEVTYPE_SW = 3, DEVTYPE_NULLREF = 4 };

enum CreateFlags : uint32_t {
    CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    CREATE_MIXED_VERTEXPROCESSING = 0x80,
};

// Draw calls count primitives, not vertices: two triangles take 6 vertices as a list but 4 as a
// strip or fan.
enum PrimitiveType : uint32_t {
    PT_POINTLIST = 1,
    PT_LINELIST = 2,
    PT_LINESTRIP = 3,
    PT_TRIANGLELIST = 4,
    PT_TRIANGLESTRIP = 5,
    PT_TRIANGLEFAN = 6,
};

enum RenderState : uint32_t {
    RS_ZENABLE = 7,
    RS_FILLMODE = 8,
    RS_SHADEMODE = 9,
    RS_ZWRITEENABLE = 14,
    RS_ALPHATESTENABLE = 15,
    RS_LASTPIXEL = 16,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_CULLMODE = 22,
    RS_ZFUNC = 23,
    RS_ALPHAREF = 24,
    RS_ALPHAFUNC = 25,
    RS_DITHERENABLE = 26,
    RS_ALPHABLENDENABLE = 27,
    RS_FOGENABLE = 28,
    RS_SPECULARENABLE = 29,
    RS_STENCILENABLE = 52,
    RS_LIGHTING = 137,
    RS_NORMALIZENORMALS = 143,
    RS_MULTISAMPLEANTIALIAS = 161,
    RS_BLENDOP = 171,
    RS_SCISSORTESTENABLE = 174,
    RS_SEPARATEALPHABLENDENABLE = 206,
    RS_SRCBLENDALPHA = 207,
    RS_DESTBLENDALPHA = 208,
    RS_BLENDOPALPHA = 209,
};
// Larger than the highest state above (209), so an array of this size can be indexed by the raw
// state value.
constexpr int RENDER_STATE_COUNT = 256;

enum TextureStageState : uint32_t {
    TSS_COLOROP = 1,
    TSS_COLORARG1 = 2,
    TSS_COLORARG2 = 3,
    TSS_ALPHAOP = 4,
    TSS_ALPHAARG1 = 5,
    TSS_ALPHAARG2 = 6,
    TSS_TEXCOORDINDEX = 11,
    TSS_TEXTURETRANSFORMFLAGS = 24,
    TSS_COLORARG0 = 26,
    TSS_ALPHAARG0 = 27,
    TSS_RESULTARG = 28,
    TSS_CONSTANT = 32,
};
constexpr int STAGE_COUNT = 8;
// The state numbers have gaps, but the highest, 32, still fits as a direct index.
constexpr int STAGE_STATE_COUNT = 40;

enum SamplerState : uint32_t {
    SAMP_ADDRESSU = 1,
    SAMP_ADDRESSV = 2,
    SAMP_ADDRESSW = 3,
    SAMP_BORDERCOLOR = 4,
    SAMP_MAGFILTER = 5,
    SAMP_MINFILTER = 6,
    SAMP_MIPFILTER = 7,
    SAMP_MIPMAPLODBIAS = 8,
    SAMP_MAXMIPLEVEL = 9,
    SAMP_MAXANISOTROPY = 10,
    SAMP_SRGBTEXTURE = 11,
    SAMP_ELEMENTINDEX = 12,
    SAMP_DMAPOFFSET = 13,
};
constexpr int SAMPLER_COUNT = 8;
constexpr int SAMPLER_STATE_COUNT = 30;

enum TextureOp : uint32_t {
    TOP_DISABLE = 1,
    TOP_SELECTARG1 = 2,
    TOP_SELECTARG2 = 3,
    TOP_MODULATE = 4,
};

enum TextureArg : uint32_t {
    TA_DIFFUSE = 0,
    TA_CURRENT = 1,
    TA_TEXTURE = 2,
    TA_TFACTOR = 3,
    TA_SPECULAR = 4,
    TA_TEMP = 5,
    TA_CONSTANT = 6,
};

enum TextureFilter : uint32_t { TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2, TEXF_ANISOTROPIC = 3 };

enum TextureAddress : uint32_t {
    TADDRESS_WRAP = 1,
    TADDRESS_MIRROR = 2,
    TADDRESS_CLAMP = 3,
    TADDRESS_BORDER = 4,
};

enum Blend : uint32_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCCOLOR = 3,
    BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
    BLEND_DESTALPHA = 7,
    BLEND_INVDESTALPHA = 8,
    BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10,
    BLEND_SRCALPHASAT = 11,
};

enum BlendOp : uint32_t {
    BLENDOP_ADD = 1,
    BLENDOP_SUBTRACT = 2,
    BLENDOP_REVSUBTRACT = 3,
    BLENDOP_MIN = 4,
    BLENDOP_MAX = 5,
};

enum Cull : uint32_t { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };

enum Cmp : uint32_t {
    CMP_NEVER = 1,
    CMP_LESS = 2,
    CMP_EQUAL = 3,
    CMP_LESSEQUAL = 4,
    CMP_GREATER = 5,
    CMP_NOTEQUAL = 6,
    CMP_GREATEREQUAL = 7,
    CMP_ALWAYS = 8,
};

// The position kinds are values of one field, not independent flags: mask with FVF_POSITION_MASK
// and compare the result.
enum FVF : uint32_t {
    FVF_XYZ = 0x002,
    FVF_XYZRHW = 0x004,
    FVF_POSITION_MASK = 0x00E,
    FVF_DIFFUSE = 0x040,
    // Bits 8 to 11 hold a number of texture coordinate sets, not one bit per set: (FVF_TEX8 &
    // 0xF00) >> 8 is 8.
    FVF_TEXCOUNT_MASK = 0xF00,
    FVF_TEXCOUNT_SHIFT = 8,
    FVF_TEX1 = 0x100,
    FVF_TEX8 = 0x800,
};

enum ClearFlags : uint32_t { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };

// TS_WORLD lies far from the other two, so these values don't suit a small array index.
enum TransformType : uint32_t { TS_VIEW = 2, TS_PROJECTION = 3, TS_WORLD = 256 };

enum LockFlags : uint32_t { LOCK_READONLY = 0x10, LOCK_DISCARD = 0x2000, LOCK_NOOVERWRITE = 0x1000 };

enum SwapEffect : uint32_t { SWAPEFFECT_DISCARD = 1 };

enum PresentInterval : uint32_t {
    PRESENT_INTERVAL_DEFAULT = 0,
    PRESENT_INTERVAL_ONE = 1,
    PRESENT_INTERVAL_IMMEDIATE = 0x80000000U
};

enum MultiSample : uint32_t { MULTISAMPLE_NONE = 0, MULTISAMPLE_2_SAMPLES = 2 };

enum BackBufferType : uint32_t { BACKBUFFER_TYPE_MONO = 0 };

// Capability bits (only those the game asks about).
enum TextureCaps : uint32_t { PTEXTURECAPS_POW2 = 0x2, PTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE = 0x40 };
// Each bit follows from a TextureFilter value: 0x80 << filter for minifying, and the same 16 bits
// higher for magnifying. TEXF_LINEAR (2) gives 0x200 and 0x02000000.
enum FilterCaps : uint32_t {
    PTFILTERCAPS_MINFPOINT = 0x00000100,
    PTFILTERCAPS_MINFLINEAR = 0x00000200,
    PTFILTERCAPS_MINFANISOTROPIC = 0x00000400,
    PTFILTERCAPS_MAGFPOINT = 0x01000000,
    PTFILTERCAPS_MAGFLINEAR = 0x02000000,
    PTFILTERCAPS_MAGFANISOTROPIC = 0x04000000,
};

// Version 2.0 gives 0xFFFE0200, so versions of one shader kind can be compared as plain numbers.
// The minor number has to stay below 256 or it runs into the major one. Vertex and pixel versions
// differ in the upper half and don't compare with each other.
constexpr uint32_t vertexShaderVersion(uint32_t major, uint32_t minor) { return 0xFFFE0000U | (major << 8) | minor; }
constexpr uint32_t pixelShaderVersion(uint32_t major, uint32_t minor) { return 0xFFFF0000U | (major << 8) | minor; }

struct Rect {
    // Right and bottom are exclusive, as in Direct3D: the width is right - left.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct LockedRect {
    // Bytes from one row to the next, which may be more than the row's pixels take. Step through
    // bits by pitch, not by width.
    int32_t pitch = 0;
    void* bits = nullptr;
};

struct SurfaceDesc {
    Format format = FMT_UNKNOWN;
    ResourceType type = RTYPE_SURFACE;
    uint32_t usage = 0;
    Pool pool = POOL_SYSTEMMEM;
    uint32_t width = 0, height = 0;
};

struct DisplayMode {
    uint32_t width = 0, height = 0, refreshRate = 0;
    Format format = FMT_UNKNOWN;
};

struct Viewport {
    // The size starts at zero, so width and height have to be set before the viewport covers
    // anything.
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

// createDevice takes this by non-const reference, so a device may write values back, while reset
// takes it as const. The zero default of windowed means full screen.
struct PresentParameters {
    uint32_t backBufferWidth = 0, backBufferHeight = 0;
    Format backBufferFormat = FMT_UNKNOWN;
    uint32_t backBufferCount = 0;
    MultiSample multiSampleType = MULTISAMPLE_NONE;
    uint32_t multiSampleQuality = 0;
    uint32_t swapEffect = 0;
    NativeWindow* deviceWindow = nullptr;
    int32_t windowed = 0;
    int32_t enableAutoDepthStencil = 0;
    Format autoDepthStencilFormat = FMT_UNKNOWN;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRateInHz = 0;
    uint32_t presentationInterval = 0;
};

// The defaults describe a device that can do almost nothing. A shader version left at 0 compares
// below every value made by vertexShaderVersion or pixelShaderVersion.
struct Caps {
    DeviceType deviceType = DEVTYPE_HAL;
    uint32_t adapterOrdinal = 0;
    uint32_t textureCaps = 0;
    uint32_t textureFilterCaps = 0;
    uint32_t maxTextureWidth = 0, maxTextureHeight = 0;
    uint32_t maxTextureRepeat = 0;
    uint32_t maxAnisotropy = 1;
    uint32_t maxPrimitiveCount = 0;
    uint32_t maxVertexIndex = 0;
    uint32_t maxStreams = 1;
    uint32_t maxSimultaneousTextures = 1;
    uint32_t vertexShaderVersion = 0;
    uint32_t pixelShaderVersion = 0;
};

struct AdapterIdentifier {
    // The texts start zeroed, so a copy of at most 511 characters here, or 31 into deviceName,
    // stays terminated.
    char driver[512] = {};
    char description[512] = {};
    char deviceName[32] = {};
    uint64_t driverVersion = 0;
    uint32_t vendorId = 0, deviceId = 0, subSysId = 0, revision = 0;
    uint32_t deviceIdentifier[4] = {};
    uint32_t whqlLevel = 0;
};

// Direct3D's row-vector 4x4 matrix: m[row][column], points transform as v * M.
struct Matrix {
    // Starts as all zeros, not as identity. With row vectors the translation sits in the last row:
    // x' = x*m[0][0] + y*m[1][0] + z*m[2][0] + m[3][0].
    float m[4][4] = {};
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// The two vertex layouts of the game.
struct ScreenVertex {  // FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1, 28 bytes
    // The position is already in screen space, and rhw is 1/w, so transforms don't apply to these
    // vertices.
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
struct Vertex3D {  // FVF_XYZ | FVF_DIFFUSE | FVF_TEX1, 24 bytes
    float x, y, z;
    uint32_t color;
    float u, v;
};
// Works out as 0x144, and the 3D layout as 0x142. Members have to stand in the order position,
// colour, texture coordinates, since the code names the parts but not their offsets.
constexpr uint32_t FVF_SCREENVERTEX = FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1;
constexpr uint32_t FVF_VERTEX3D = FVF_XYZ | FVF_DIFFUSE | FVF_TEX1;
// Vertices are handed over as raw bytes with a stride, so padding or an extra member would shift
// each vertex after the first.
static_assert(sizeof(ScreenVertex) == 28 && sizeof(Vertex3D) == 24);

}  // namespace gfx
