// Triangle scene, pixel stage: opaque white.
float4 main(float4 position : SV_POSITION) : SV_TARGET
{
    return float4(1.0, 1.0, 1.0, 1.0);
}
