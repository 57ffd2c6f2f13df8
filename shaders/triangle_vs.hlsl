// Triangle scene, vertex stage. The vertex table is already in clip space, so the position passes
// through unchanged; the input assembler fills w with 1.0 for the three-float POSITION element.
float4 main(float4 position : POSITION) : SV_POSITION
{
    return position;
}
