/**
 * Local tidy suggestions, the health figures and the tag coach's profile,
 * all derived from the library and its usage.
 */
import {
  activityClass,
  flattenTree,
  usageOf,
  type ActivityClass,
  type TagAddedAt,
  type TagNode,
  type TagUsageMap,
} from './tagTree'

export const DUPLICATE_IGNORE_KEY = 'qz-tag-dup-ignored'
export const LONG_UNUSED_PREVIEW = 8
/** "全部归档" asks first when it would archive more tags than this. */
export const ARCHIVE_WITHOUT_ASKING = 3
export const OVERLAP_LIMIT = 12
export const COACH_TAG_LIMIT = 300

/** Paths sharing one name (compared in lower case), largest groups first. */
export function sameNameGroups(roots: readonly TagNode[]): string[][] {
  const groups = new Map<string, string[]>()
  for (const node of flattenTree(roots)) {
    const key = node.name.toLowerCase()
    const group = groups.get(key)
    if (group) group.push(node.path)
    else groups.set(key, [node.path])
  }
  return [...groups.values()].filter((paths) => paths.length >= 2).sort((a, b) => b.length - a.length)
}

export function duplicateGroupKey(paths: readonly string[]): string {
  return paths.join('|')
}

export function visibleDuplicateGroups(groups: readonly string[][], ignored: readonly string[]): string[][] {
  const hidden = new Set(ignored)
  return groups.filter((paths) => !hidden.has(duplicateGroupKey(paths)))
}

/** The path a duplicate group keeps by default: the most used one. */
export function defaultKeeper(paths: readonly string[], usage: TagUsageMap): string {
  let best = paths[0]
  for (const path of paths) if (usageOf(usage, path).count180 > usageOf(usage, best).count180) best = path
  return best
}

export function longUnusedPaths(
  libraryPaths: readonly string[],
  archived: readonly string[],
  usage: TagUsageMap,
  now: number,
  addedAt: TagAddedAt = {},
): string[] {
  const archivedSet = new Set(archived)
  return libraryPaths.filter(
    (path) =>
      !archivedSet.has(path) && activityClass(usageOf(usage, path).lastUsed, now, addedAt[path]) === 'z',
  )
}

export interface OverlapPair {
  root: string
  path: string
}

/** A deeper tag named like a root but filed under another root: the two directions may overlap. */
export function levelOneOverlaps(roots: readonly TagNode[]): OverlapPair[] {
  const rootNames = new Set(roots.map((root) => root.name))
  const seen = new Set<string>()
  const pairs: OverlapPair[] = []
  for (const node of flattenTree(roots)) {
    if (node.level === 1 || !rootNames.has(node.name)) continue
    if (node.path.split('/')[0] === node.name) continue
    const key = `${node.name}\u0000${node.path}`
    if (seen.has(key)) continue
    seen.add(key)
    pairs.push({ root: node.name, path: node.path })
    if (pairs.length >= OVERLAP_LIMIT) break
  }
  return pairs
}

export interface TagHealth {
  hierarchyCoverage: number
  stillUsed: number
  unique: number
  score: number
}

export function tagHealth(
  libraryPaths: readonly string[],
  roots: readonly TagNode[],
  usage: TagUsageMap,
  now: number,
  addedAt: TagAddedAt = {},
): TagHealth {
  const total = libraryPaths.length
  const coverageRaw = total ? (libraryPaths.filter((p) => p.includes('/')).length / total) * 100 : 0
  const usedRaw = total
    ? (libraryPaths.filter((p) => activityClass(usageOf(usage, p).lastUsed, now, addedAt[p]) !== 'z').length /
        total) *
      100
    : 0
  const nodeCount = flattenTree(roots).length
  const extra = sameNameGroups(roots).reduce((sum, group) => sum + group.length - 1, 0)
  const uniqueRaw = nodeCount ? (1 - extra / nodeCount) * 100 : 100
  return {
    hierarchyCoverage: Math.round(coverageRaw),
    stillUsed: Math.round(usedRaw),
    unique: Math.round(uniqueRaw),
    score: Math.round(0.3 * coverageRaw + 0.4 * usedRaw + 0.3 * uniqueRaw),
  }
}

/** The health ring's circumference; the filled arc is 2.76 × score. */
export const HEALTH_RING_LENGTH = 276

export interface TagSummary {
  total: number
  active: number
  idle: number
}

export function tagSummary(
  libraryPaths: readonly string[],
  archived: readonly string[],
  usage: TagUsageMap,
  now: number,
  addedAt: TagAddedAt = {},
): TagSummary {
  const classes = libraryPaths.map((p) => activityClass(usageOf(usage, p).lastUsed, now, addedAt[p]))
  return {
    total: libraryPaths.length,
    active: classes.filter((c) => c === 'a').length,
    idle: longUnusedPaths(libraryPaths, archived, usage, now, addedAt).length,
  }
}

export interface TidyGroups {
  duplicates: string[][]
  longUnused: string[]
  overlaps: OverlapPair[]
  untagged: number
}

export function tidyCount(groups: TidyGroups): number {
  return (
    (groups.duplicates.length > 0 ? 1 : 0) +
    (groups.longUnused.length > 0 ? 1 : 0) +
    (groups.overlaps.length > 0 ? 1 : 0) +
    (groups.untagged > 0 ? 1 : 0)
  )
}

export interface CoachProfile {
  healthScore: number
  hierarchyCoverage: number
  tagCount: number
  rootCount: number
  duplicateLeafCount: number
  activityDistribution: { label: string; count: number; percent: number }[]
  tags: { path: string; recentUses: number; lastUsed: string | null }[]
  matchedTemplate: string
}

const ACTIVITY_LABELS: Record<ActivityClass, string> = { a: '7天活跃', s: '8-90天', z: '90天以上' }

export function coachProfile(
  libraryPaths: readonly string[],
  roots: readonly TagNode[],
  usage: TagUsageMap,
  now: number,
  addedAt: TagAddedAt = {},
): CoachProfile {
  const health = tagHealth(libraryPaths, roots, usage, now, addedAt)
  const counts: Record<ActivityClass, number> = { a: 0, s: 0, z: 0 }
  for (const path of libraryPaths)
    counts[activityClass(usageOf(usage, path).lastUsed, now, addedAt[path])] += 1
  const divisor = Math.max(1, libraryPaths.length)
  return {
    healthScore: health.score,
    hierarchyCoverage: health.hierarchyCoverage,
    tagCount: libraryPaths.length,
    rootCount: roots.length,
    duplicateLeafCount: sameNameGroups(roots).length,
    activityDistribution: (['a', 's', 'z'] as const).map((c) => ({
      label: ACTIVITY_LABELS[c],
      count: counts[c],
      percent: Math.round((counts[c] / divisor) * 100),
    })),
    tags: libraryPaths.slice(0, COACH_TAG_LIMIT).map((path) => {
      const use = usageOf(usage, path)
      return {
        path,
        recentUses: use.count180,
        lastUsed: use.lastUsed > 0 ? new Date(use.lastUsed).toISOString() : null,
      }
    }),
    matchedTemplate: '',
  }
}
