// IID constants of the Direct3D 11 interfaces (the same values as __uuidof gives).
#include <d3d11on12.h>

extern "C" {
const IID IID_ID3D11DeviceChild = __uuidof(ID3D11DeviceChild);
const IID IID_ID3D11Resource = __uuidof(ID3D11Resource);
const IID IID_ID3D11Texture2D = __uuidof(ID3D11Texture2D);
const IID IID_ID3D11Device = __uuidof(ID3D11Device);
const IID IID_ID3D11DeviceContext = __uuidof(ID3D11DeviceContext);
const IID IID_ID3D11On12Device = __uuidof(ID3D11On12Device);
}
