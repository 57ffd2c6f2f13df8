// Image scene, pixel stage: the picture, sampled with the root signature's static sampler (point
// filtering, border addressing). The view's default component mapping decides what a format without
// green, blue or alpha returns for them.
Texture2D<float4> g_texture : register(t0);
SamplerState g_sampler : register(s0);

struct PS_INPUT
{
    float4 pos : SV_POSITION;
    float2 uv : TEXCOORD;
};

float4 main(PS_INPUT input) : SV_TARGET
{
    return g_texture.Sample(g_sampler, input.uv);
}
