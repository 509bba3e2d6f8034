#ifndef JELLY_HOST_FRAME_MODELER_CALL_H
#define JELLY_HOST_FRAME_MODELER_CALL_H
/*
 * One call of the drawing library as the host sees it. Plain C: the drawing
 * library hands it to its observer across its C interface.
 */

typedef enum ModelerPrimitive { MODELER_BOX, MODELER_SPHERE, MODELER_CYLINDER, MODELER_DIFFUSE_COLOR } ModelerPrimitive;

typedef struct ModelerCall {
    ModelerPrimitive primitive;
    double args[3];      /* the call's arguments; unused ones are 0 */
    float modelview[16]; /* GL_MODELVIEW_MATRIX at the call, column-major */
    double color[3];     /* the diffuse colour in effect after the call */
} ModelerCall;

#endif
