// The ZOROVO driver interface's types, shared by the tool and the simulated driver: statuses, handles
// and the versioned records exchanged through the operations (ZvapiOperations.h lists those).
// Layouts are fixed by the driver ABI and checked at compile time below. Plain C++17 over standard
// and Windows types, so every compiler that builds either side reads it the same way.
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
