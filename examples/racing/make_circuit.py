#!/usr/bin/env python3
"""Writes circuit.3ds, the rolling ground of the racing example.

An 80 x 80 world-unit square of 2 x 2 quads, each split along the diagonal
from its (x, z + 1) corner to its (x + 1, z) corner, with faces wound so that
their normals point up. Heights follow height() below; the example's test
recomputes them from the same formula. 3D Studio files keep z up, so the
engine's z is written as the file's y and the height as the file's z.
"""
import math
import struct
from pathlib import Path

HALF = 40      # world units from the centre to each edge
STEP = 2       # world units between grid lines
N = 2 * HALF // STEP  # quads per side


def height(x, z):
    """Ground height in world units at grid point (x, z)."""
    return 1.2 * math.sin(x / 7.0) + 0.8 * math.cos(z / 5.0)


def chunk(ident, payload):
    return struct.pack('<HI', ident, 6 + len(payload)) + payload


def main():
    coords = [-HALF + STEP * i for i in range(N + 1)]
    vertices = []
    for z in coords:          # vertex (i, j) has index j * (N + 1) + i
        for x in coords:
            vertices.append((x, z, height(x, z)))

    def v(i, j):
        return j * (N + 1) + i

    faces = []
    for j in range(N):
        for i in range(N):
            faces.append((v(i, j), v(i, j + 1), v(i + 1, j)))
            faces.append((v(i + 1, j + 1), v(i + 1, j), v(i, j + 1)))

    vertex_list = struct.pack('<H', len(vertices)) + b''.join(struct.pack('<3f', *p) for p in vertices)
    face_list = struct.pack('<H', len(faces)) + b''.join(struct.pack('<4H', a, b, c, 0) for a, b, c in faces)
    mesh = chunk(0x4100, chunk(0x4110, vertex_list) + chunk(0x4120, face_list))
    model = chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, b'circuit\0' + mesh)))
    Path(__file__).with_name('circuit.3ds').write_bytes(model)


if __name__ == '__main__':
    main()
