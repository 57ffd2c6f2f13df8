// Stripe pattern, vertex stage. Positions are clip space and pass through; each vertex gets the colour
// of the quadrant of its eye's 2 x 2 grid. Every vertex of a rectangle lies in the same quadrant, so the
// rectangles come out flat.
struct VS_Output
{
    float4 position : SV_POSITION;
    float4 color : COLOR0;
};

static const float4 kOrange = float4(1.0, 0.482, 0.0, 1.0);  // upper left
static const float4 kBlue = float4(0.357, 0.988, 1.0, 1.0);   // lower left
static const float4 kPurple = float4(1.0, 0.0, 1.0, 1.0);     // upper right
static const float4 kYellow = float4(1.0, 0.976, 0.337, 1.0); // lower right

VS_Output main(float4 position : POSITION)
{
    // Each eye's grid is canted 0.055 towards the middle of the surface: its centre sits at x = -0.445
    // (left eye) or +0.445 (right eye). Move that centre to 0 so one quadrant test serves both eyes.
    // Written with if/else only: not every HLSL compiler takes the conditional operator.
    float x;
    if (position.x < 0.0)
        x = position.x - 0.055 + 0.5;
    else
        x = position.x + 0.055 - 0.5;
    bool left = x < 0.0;
    bool upper = position.y >= 0.0;

    VS_Output output;
    output.position = position;
    if (upper && left)
        output.color = kOrange;
    else if (upper)
        output.color = kPurple;
    else if (left)
        output.color = kBlue;
    else
        output.color = kYellow;
    return output;
}
