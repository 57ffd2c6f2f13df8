// Stripe pattern, pixel stage: the colour the vertex stage chose for the rectangle.
struct PS_INPUT
{
    float4 position : SV_POSITION;
    float4 color : COLOR0;
};

float4 main(PS_INPUT input) : SV_TARGET
{
    return input.color;
}
