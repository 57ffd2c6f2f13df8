// The ZOROVO driver interface as this tool speaks it: operation identifiers, the versioned records
// exchanged with the driver, and the operations' signatures. Layouts are fixed by the driver ABI and
// checked at compile time below.
#pragma once

#include <windows.h>
#include <d3d12.h>
#include <dxgi.h>

#include <cstddef>
#include <cstdint>

using ZvStatus = int32_t;

// Statuses the tool acts on.
constexpr ZvStatus ZV_OK = 0;
constexpr ZvStatus ZV_STATUS_VERSION_NOT_SUPPORTED = -9;
constexpr ZvStatus ZV_STATUS_REBOOT_REQUIRED = -124;
constexpr ZvStatus ZV_STATUS_HDCP_DISABLED = -208;
// Given by every call when zvapi64.dll or one of its operations cannot be found.
constexpr ZvStatus ZV_STATUS_LIBRARY_NOT_FOUND = -2;

// A versioned record's first word: size in the low 16 bits, version in the high 16 bits.
constexpr uint32_t ZvRecordVersion(uint32_t size, uint32_t version) {
    return size | (version << 16);
}

// Interface identifiers handed to zvapi_QueryInterface.
enum ZvInterfaceId : uint32_t {
    ZV_ID_DM_ENABLE = 0x1AC2B1E7,
    ZV_ID_DM_DISABLE = 0x7951E57C,
    ZV_ID_DM_ENUM_DISPLAYS = 0x602F60D8,
    ZV_ID_GET_GPU_FROM_DISPLAY_ID = 0x9EA74659,
    ZV_ID_GET_EDID = 0x37D32E69,
    ZV_ID_GET_GPU_ADAPTER = 0xB7FBDBFA,
    ZV_ID_DM_GET_MODES = 0x79C3FE22,
    ZV_ID_DM_ACQUIRE_DISPLAY = 0xC4E4EFDA,
    ZV_ID_DM_RELEASE_DISPLAY = 0x2523CAB6,
    ZV_ID_DM_CREATE_SURFACE = 0x86BDB518,
    ZV_ID_DM_DESTROY_SURFACE = 0xC708C006,
    ZV_ID_DM_SET_MODE = 0x56DF9D51,
    ZV_ID_DM_SET_DISPLAY_STATE = 0x2EEBACCC,
    ZV_ID_DM_GET_PRESENT_EVENT = 0xA3F1F373,
    ZV_ID_DM_GET_VSYNC_EVENT = 0xF64D320F,
    ZV_ID_DM_PRESENT_SURFACE = 0x5ED18DC4,
    ZV_ID_DM_QUERY_FRAME_NOTIFY_SUPPORT = 0xC975C0B1,
    ZV_ID_DM_CREATE_FRAME_NOTIFIER = 0x396ACCA7,
    ZV_ID_DM_UPDATE_FRAME_NOTIFIER = 0x0AFDDCF6,
    ZV_ID_DM_DESTROY_FRAME_NOTIFIER = 0x02D67589,
    ZV_ID_REGISTER_EVENT_CALLBACK = 0xE6DBEA69,
    ZV_ID_UNREGISTER_EVENT_CALLBACK = 0xDE1F9B45,
};

typedef uint64_t ZvPhysicalGpuHandle;
typedef uint32_t ZvSurfaceHandle;

// Names one direct-mode display; handed back to the driver unchanged.
struct DisplayEntry {
    uint32_t displayId;
    uint32_t padding;
    uint8_t driverData[8];
};

constexpr uint32_t ZV_MAX_DISPLAYS = 4;

constexpr uint32_t EDID_RECORD_VERSION = 0x30110;
constexpr uint32_t EDID_RECORD_DATA_SIZE = 256;

struct EdidRecord {
    uint32_t version;
    uint8_t edidData[EDID_RECORD_DATA_SIZE];
    uint32_t edidSize;
    uint32_t reserved;
    uint32_t offset;
};

constexpr uint32_t ZV_DIRECT_MODE_INFO_VER2 = 0x20030;
constexpr uint32_t ZV_DIRECT_MODE_INFO_VER1 = 0x10020;

struct ZV_DIRECT_MODE_INFO {
    uint32_t version;
    uint32_t width;
    uint32_t height;
    uint32_t refreshRate1;
    uint32_t refreshRate2;
    uint32_t format;
    uint32_t scanline;
    uint32_t scaling;
    uint32_t dscEnabled;
    uint32_t dscVersion;
    uint32_t dscSliceCount;
    uint32_t dscOutputBppX16;
};

// The version-1 mode record: the version-2 record without its DSC fields.
struct ZV_DIRECT_MODE_INFO_V1 {
    uint32_t version;
    uint32_t width;
    uint32_t height;
    uint32_t refreshRate1;
    uint32_t refreshRate2;
    uint32_t format;
    uint32_t scanline;
    uint32_t scaling;
};

struct DscConfig {
    uint32_t version;
    uint32_t sliceCount;
    uint32_t outputBppX16;
};

enum ZvEventType : uint32_t {
    ZV_EVENT_TYPE_HOTPLUG_UNPLUG = 3,
    ZV_EVENT_TYPE_HDCP_LINK_FAILED = 4,
    ZV_EVENT_TYPE_HDCP_STATUS = 5,
};

typedef void (*ZvEventCallback)(uint32_t displayId, int32_t value, uint64_t callbackParam);

struct EventRegistration {
    uint32_t reserved;
    uint32_t eventType;
    uint64_t callbackParam;
    ZvEventCallback callback;
};

enum ZvDisplayState : uint32_t {
    ZV_DISPLAY_STATE_ON = 0,
    ZV_DISPLAY_STATE_OFF = 1,
    ZV_DISPLAY_STATE_UNBLANK = 2,
    ZV_DISPLAY_STATE_BLANK = 3,
};

enum ZvPresentType : uint32_t {
    ZV_PRESENT_TYPE_EVENT = 1,
    ZV_PRESENT_TYPE_QUEUED = 2,
};

constexpr uint32_t ZV_FRAME_NOTIFY_SUPPORT_VER = 0x0001000C;
constexpr uint32_t ZV_FRAME_NOTIFIER_CREATE_VER = 0x00020038;
constexpr uint32_t ZV_FRAME_NOTIFIER_UPDATE_VER = 0x00020020;
constexpr uint32_t ZV_FRAME_NOTIFIER_DESTROY_VER = 0x00010010;

struct ZvFrameNotifySupportParams {
    uint32_t version;
    uint32_t displayId;
    uint32_t isSupported;
};

struct ZvFrameNotifierCreateParams {
    uint32_t version;
    uint32_t displayId;
    uint64_t period;
    uint32_t userValue;
    uint32_t reserved0;
    uint64_t hEvent;
    uint64_t hNotifier;
    uint32_t reserved1;
    uint8_t reserved2[12];
};

struct ZvFrameNotifierUpdateParams {
    uint32_t version;
    uint32_t reserved0;
    uint64_t hNotifier;
    uint64_t period;
    uint32_t reserved1;
    uint32_t reserved2;
};

struct ZvFrameNotifierDestroyParams {
    uint32_t version;
    uint32_t reserved;
    uint64_t hNotifier;
};

// Operation signatures, in the order of the identifier table.
typedef ZvStatus (*PFN_dmEnable)(uint32_t vendorId, uint32_t flags);
typedef ZvStatus (*PFN_dmDisable)(uint32_t vendorId, uint32_t flags);
typedef ZvStatus (*PFN_dmEnumDisplays)(uint32_t vendorId, uint32_t* count, DisplayEntry* displays,
                                       uint32_t flags);
typedef ZvStatus (*PFN_zvGetGpuFromDisplayId)(uint32_t displayId, ZvPhysicalGpuHandle* gpu);
typedef ZvStatus (*PFN_zvGetEdid)(ZvPhysicalGpuHandle gpu, uint32_t displayId, EdidRecord* edid);
typedef ZvStatus (*PFN_zvGetGpuAdapter)(ZvPhysicalGpuHandle gpu, IDXGIAdapter** adapter);
typedef ZvStatus (*PFN_dmGetModes)(const DisplayEntry* display, uint32_t* count, void* modes,
                                   uint32_t currentOnly);
typedef ZvStatus (*PFN_dmAcquireDisplay)(uint32_t vendorId, IUnknown* device, const DisplayEntry* display);
typedef ZvStatus (*PFN_dmReleaseDisplay)(uint32_t vendorId, const DisplayEntry* display);
typedef ZvStatus (*PFN_dmCreateSurface)(const DisplayEntry* display, const void* mode,
                                        ZvSurfaceHandle* surface, HANDLE* sharedHandle);
typedef ZvStatus (*PFN_dmDestroySurface)(const DisplayEntry* display, ZvSurfaceHandle surface);
typedef ZvStatus (*PFN_dmSetMode)(const DisplayEntry* display, const void* mode);
typedef ZvStatus (*PFN_dmSetDisplayState)(const DisplayEntry* display, uint32_t state);
typedef ZvStatus (*PFN_dmGetPresentEvent)(const DisplayEntry* display, HANDLE* event);
typedef ZvStatus (*PFN_dmGetVsyncEvent)(const DisplayEntry* display, HANDLE* event);
typedef ZvStatus (*PFN_dmPresentSurface)(const DisplayEntry* display, ZvSurfaceHandle surface,
                                         uint32_t presentType, ID3D12CommandQueue* queue,
                                         ID3D12GraphicsCommandList* commandList);
typedef ZvStatus (*PFN_dmQueryFrameNotifySupport)(ZvFrameNotifySupportParams* params);
typedef ZvStatus (*PFN_dmCreateFrameNotifier)(ZvFrameNotifierCreateParams* params);
typedef ZvStatus (*PFN_dmUpdateFrameNotifier)(ZvFrameNotifierUpdateParams* params);
typedef ZvStatus (*PFN_dmDestroyFrameNotifier)(ZvFrameNotifierDestroyParams* params);
typedef ZvStatus (*PFN_zvRegisterEventCallback)(const EventRegistration* registration, uint64_t* handle);
typedef ZvStatus (*PFN_zvUnregisterEventCallback)(uint64_t handle);

// The library's single export.
typedef void* (*PFN_zvapi_QueryInterface)(uint32_t id);

static_assert(sizeof(DisplayEntry) == 16);
static_assert(offsetof(DisplayEntry, displayId) == 0);
static_assert(offsetof(DisplayEntry, driverData) == 8);
static_assert(sizeof(EdidRecord) == 272);
static_assert(offsetof(EdidRecord, edidData) == 4);
static_assert(offsetof(EdidRecord, edidSize) == 260);
static_assert(offsetof(EdidRecord, offset) == 268);
static_assert(EDID_RECORD_VERSION == ZvRecordVersion(sizeof(EdidRecord), 3));
static_assert(sizeof(ZV_DIRECT_MODE_INFO) == 48);
static_assert(offsetof(ZV_DIRECT_MODE_INFO, format) == 20);
static_assert(offsetof(ZV_DIRECT_MODE_INFO, scaling) == 28);
static_assert(offsetof(ZV_DIRECT_MODE_INFO, dscEnabled) == 32);
static_assert(offsetof(ZV_DIRECT_MODE_INFO, dscOutputBppX16) == 44);
static_assert(ZV_DIRECT_MODE_INFO_VER2 == ZvRecordVersion(sizeof(ZV_DIRECT_MODE_INFO), 2));
static_assert(sizeof(ZV_DIRECT_MODE_INFO_V1) == 32);
static_assert(ZV_DIRECT_MODE_INFO_VER1 == ZvRecordVersion(sizeof(ZV_DIRECT_MODE_INFO_V1), 1));
static_assert(sizeof(DscConfig) == 12);
static_assert(sizeof(EventRegistration) == 24);
static_assert(offsetof(EventRegistration, eventType) == 4);
static_assert(offsetof(EventRegistration, callbackParam) == 8);
static_assert(offsetof(EventRegistration, callback) == 16);
static_assert(sizeof(ZvFrameNotifySupportParams) == 12);
static_assert(ZV_FRAME_NOTIFY_SUPPORT_VER == ZvRecordVersion(sizeof(ZvFrameNotifySupportParams), 1));
static_assert(sizeof(ZvFrameNotifierCreateParams) == 56);
static_assert(offsetof(ZvFrameNotifierCreateParams, period) == 8);
static_assert(offsetof(ZvFrameNotifierCreateParams, userValue) == 16);
static_assert(offsetof(ZvFrameNotifierCreateParams, hEvent) == 24);
static_assert(offsetof(ZvFrameNotifierCreateParams, hNotifier) == 32);
static_assert(offsetof(ZvFrameNotifierCreateParams, reserved1) == 40);
static_assert(ZV_FRAME_NOTIFIER_CREATE_VER == ZvRecordVersion(sizeof(ZvFrameNotifierCreateParams), 2));
static_assert(sizeof(ZvFrameNotifierUpdateParams) == 32);
static_assert(offsetof(ZvFrameNotifierUpdateParams, hNotifier) == 8);
static_assert(offsetof(ZvFrameNotifierUpdateParams, period) == 16);
static_assert(offsetof(ZvFrameNotifierUpdateParams, reserved1) == 24);
static_assert(ZV_FRAME_NOTIFIER_UPDATE_VER == ZvRecordVersion(sizeof(ZvFrameNotifierUpdateParams), 2));
static_assert(sizeof(ZvFrameNotifierDestroyParams) == 16);
static_assert(offsetof(ZvFrameNotifierDestroyParams, hNotifier) == 8);
static_assert(ZV_FRAME_NOTIFIER_DESTROY_VER == ZvRecordVersion(sizeof(ZvFrameNotifierDestroyParams), 1));
