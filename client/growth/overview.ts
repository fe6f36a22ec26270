/**
 * The growth overview as the service sends it, the check that decides whether a reply can be
 * shown at all, and the figures the page draws from it (level gates, tier bar, level table).
 * Pure logic: no Vue, no requests.
 */

export interface GrowthTier {
  key: string
  color: string
}
export interface GrowthTierStep {
  key: string
  min: number
  color?: string
}
export interface GrowthNext {
  daysLeft: number
  days?: number
  exp?: number
  expLeft?: number
  name?: string
  isMax?: boolean
  nextStarDays?: number
}
export interface GrowthBadge {
  code: string
  unlockedAt?: string | null
}
export interface GrowthPoolItem {
  key: string
  got: number
  max: number
}
export interface GrowthLevelUp {
  id: number | string
  toLevel: number
  levelName?: string
  toStars?: number
  fromLevel: number
  fromLevelName?: string
  snapshot?: {
    checkinDays?: number
    totalExp?: number
    importedDays?: number
    crossedLevels?: number[]
  }
}
export interface GrowthOverview {
  enabled: boolean
  onboarded?: boolean
  level: number
  levelName: string
  stars?: number
  totalExp: number
  totalScore: number
  lastScoreGain: number
  checkinDays: number
  importedDays: number
  currentStreak: number
  tier: GrowthTier
  tiers: GrowthTierStep[]
  nextTier?: { key: string; left: number } | null
  beatPercent: number | null
  next: GrowthNext
  badges: GrowthBadge[]
  todayPool: { total: number; cap: number; items: GrowthPoolItem[] }
  pendingLevelUp?: GrowthLevelUp | null
}

export type Material = 'bronze' | 'silver' | 'gold' | 'iron'

export interface LevelRow {
  level: number
  days: number
  exp: number
  material: Material
}

/** The eight levels; names, descriptions and symbols come from the `growth` texts by level. */
export const LEVELS: readonly LevelRow[] = [
  { level: 1, days: 0, exp: 0, material: 'bronze' },
  { level: 2, days: 1, exp: 10, material: 'bronze' },
  { level: 3, days: 7, exp: 120, material: 'silver' },
  { level: 4, days: 30, exp: 600, material: 'silver' },
  { level: 5, days: 100, exp: 2200, material: 'gold' },
  { level: 6, days: 200, exp: 5000, material: 'gold' },
  { level: 7, days: 400, exp: 12000, material: 'iron' },
  { level: 8, days: 800, exp: 30000, material: 'iron' },
]

export const POOL_KEYS = ['checkin', 'duration', 'todo', 'review', 'tag'] as const
export const TIER_KEYS = ['start', 'advance', 'excellent', 'superb', 'top'] as const

type Loose = Record<string, unknown>

function isObject(value: unknown): value is Loose {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}
function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value)
}
function listOf(value: unknown, item: (entry: Loose) => boolean): boolean {
  return Array.isArray(value) && value.every((entry) => isObject(entry) && item(entry))
}

/** The overview when every field the page relies on has its type; null otherwise. */
export function validateOverview(data: unknown): GrowthOverview | null {
  if (!isObject(data)) return null
  if (typeof data.enabled !== 'boolean') return null
  const numbers = [
    'level',
    'totalExp',
    'totalScore',
    'checkinDays',
    'importedDays',
    'currentStreak',
    'lastScoreGain',
  ]
  if (!numbers.every((field) => isFiniteNumber(data[field]))) return null
  if (typeof data.levelName !== 'string') return null
  const tier = data.tier
  if (!isObject(tier) || typeof tier.key !== 'string' || typeof tier.color !== 'string') return null
  if (!isObject(data.next) || !isFiniteNumber(data.next.daysLeft)) return null
  if (!listOf(data.badges, (b) => typeof b.code === 'string')) return null
  if (!listOf(data.tiers, (t) => typeof t.key === 'string' && isFiniteNumber(t.min))) return null
  const pool = data.todayPool
  if (!isObject(pool) || !isFiniteNumber(pool.total) || !isFiniteNumber(pool.cap)) return null
  if (!listOf(pool.items, (i) => typeof i.key === 'string' && isFiniteNumber(i.got) && isFiniteNumber(i.max)))
    return null
  return data as unknown as GrowthOverview
}

function fraction(have: number, goal: number | undefined): number {
  if (!isFiniteNumber(goal) || goal <= 0) return 1
  return Math.min(1, Math.max(0, have / goal))
}

/** How far the two gates of the next level are met, each from 0 to 1. */
export function gateProgress(overview: GrowthOverview | null): { exp: number; days: number } {
  if (!overview) return { exp: 0, days: 0 }
  const next = overview.next
  if (next.isMax) return { exp: 1, days: fraction(overview.checkinDays, next.nextStarDays) }
  return { exp: fraction(overview.totalExp, next.exp), days: fraction(overview.checkinDays, next.days) }
}

export function poolRatio(overview: GrowthOverview | null): number {
  const pool = overview?.todayPool
  if (!pool || !(pool.cap > 0)) return 0
  return Math.min(1, Math.max(0, pool.total / pool.cap))
}

/** Where tier `index` of `count` sits on the bar, from 0 to 1. */
export function tierDotPosition(index: number, count: number): number {
  return count <= 1 ? 0 : index / (count - 1)
}

/** How much of the tier bar is filled for the current tier and total score. */
export function tierFill(tiers: readonly GrowthTierStep[], currentKey: string, totalScore: number): number {
  const n = tiers.length
  const a = tiers.findIndex((tier) => tier.key === currentKey)
  if (a < 0) return 0
  if (a === n - 1) return 1
  const span = tiers[a + 1].min - tiers[a].min
  const within = span > 0 ? Math.max(0, (totalScore - tiers[a].min) / span) : 0
  return Math.min(1, a / (n - 1) + within / (n - 1))
}

export function hasBadge(overview: GrowthOverview | null, level: number): boolean {
  return !!overview?.badges.some((badge) => badge.code === `level_${level}`)
}

export function badgeUnlockedAt(overview: GrowthOverview | null, level: number): string | null {
  const badge = overview?.badges.find((b) => b.code === `level_${level}`)
  return typeof badge?.unlockedAt === 'string' && badge.unlockedAt ? badge.unlockedAt : null
}

export type RoadState = 'done' | 'current' | 'todo'
export function roadState(level: number, current: number): RoadState {
  return level < current ? 'done' : level === current ? 'current' : 'todo'
}

/** Level rounded and held to 1…8. */
export function clampLevel(level: number): number {
  const rounded = Math.round(Number.isFinite(level) ? level : 1)
  return Math.min(8, Math.max(1, rounded))
}

export function materialOf(level: number): Material {
  return LEVELS[clampLevel(level) - 1].material
}

/** "2026.03.09" of an ISO instant, on the account's calendar day of `zone`. */
export function unlockDate(iso: string, zone: string): string {
  const date = new Date(iso)
  if (Number.isNaN(date.getTime())) return ''
  const day = new Intl.DateTimeFormat('en-CA', {
    timeZone: zone,
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
  })
  return day.format(date).replace(/-/g, '.')
}
