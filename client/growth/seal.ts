/** Colours and frame of a level seal: pure figures the seal drawing reads. */
import { clampLevel, materialOf, type Material } from './overview'

interface MaterialColours {
  line: string
  fill: string
  lineOnDark: string
}

export const MATERIAL_COLOURS: Record<Material, MaterialColours> = {
  bronze: { line: '#9a8b74', fill: '#efe9dc', lineOnDark: '#cbbda4' },
  silver: { line: '#8e9499', fill: '#eef0f1', lineOnDark: '#c3cace' },
  gold: { line: '#c99542', fill: '#f7edd8', lineOnDark: '#e0b96e' },
  iron: { line: '#4a4f57', fill: '#dfe1e4', lineOnDark: '#a8b0b8' },
}

export const LOCKED_LINE = '#c8c2b6'
export const LOCKED_FILL = 'rgba(200, 194, 182, 0.06)'

export interface SealLook {
  level: number
  rank: number
  line: string
  fill: string
  lineWidth: number
}

/** Rank 1 for levels 1–2, 2 for 3–4, 3 for 5–6, 4 for 7–8. */
export function sealRank(level: number): number {
  return Math.ceil(clampLevel(level) / 2)
}

export function sealLineWidth(size: number): number {
  if (size <= 28) return 2.6
  if (size <= 40) return 2.1
  return 1.9
}

export function sealLook(level: number, size: number, locked: boolean, onDark: boolean): SealLook {
  const clamped = clampLevel(level)
  const colours = MATERIAL_COLOURS[materialOf(clamped)]
  return {
    level: clamped,
    rank: sealRank(clamped),
    line: locked ? LOCKED_LINE : onDark ? colours.lineOnDark : colours.line,
    fill: locked ? LOCKED_FILL : colours.fill,
    // In units of the 64-unit drawing: a small seal gets a bolder line so that it still reads.
    lineWidth: sealLineWidth(size),
  }
}
