// Image scene, vertex stage: clip-space quads with texture coordinates, both passed through.
struct VS_Output
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD;
};

VS_Output main(float4 position : POSITION, float2 uv : TEXCOORD)
{
    VS_Output output;
    output.position = position;
    output.uv = uv;
    return output;
}
