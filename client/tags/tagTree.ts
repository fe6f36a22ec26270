/**
 * The tag library as a tree, and the per-path usage figures the tag page
 * reads. Pure: no Vue, no requests.
 */

import { normalizeLibraryPath, TAG_MAX_LEVELS } from './tagRules'

export const MAX_TAG_LEVELS = TAG_MAX_LEVELS
const DAY_MS = 24 * 60 * 60 * 1000

export interface TagNode {
  name: string
  path: string
  level: number
  children: TagNode[]
}

export interface TagUsage {
  count180: number
  count365: number
  lastUsed: number
  weeks: number[]
}

export type TagUsageMap = Record<string, TagUsage | undefined>

export type ActivityClass = 'a' | 's' | 'z'
export type TagSortMode = 'usage' | 'recent' | 'pinyin'

export const EMPTY_USAGE: TagUsage = Object.freeze({
  count180: 0,
  count365: 0,
  lastUsed: 0,
  weeks: Object.freeze(new Array(12).fill(0)) as number[],
}) as TagUsage

/** Library form of a path, split into its levels. */
export function librarySegments(path: string): string[] {
  const normalised = normalizeLibraryPath(path)
  return normalised ? normalised.split('/') : []
}

/** The distinct library paths in their stored form. */
export function normaliseLibrary(paths: readonly string[]): string[] {
  return [...new Set(paths.map(normalizeLibraryPath).filter((p) => p !== ''))]
}

export function pathLevels(path: string): number {
  return path === '' ? 0 : path.split('/').length
}

export function parentPath(path: string): string {
  const at = path.lastIndexOf('/')
  return at < 0 ? '' : path.slice(0, at)
}

export function nameOf(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1)
}

/** A path as shown to people: segments with " / " between them. */
export function displayPath(path: string): string {
  return path.split('/').join(' / ')
}

/** Every prefix of every library path becomes a node; children keep the order their paths first occur. */
export function buildTagTree(libraryPaths: readonly string[]): TagNode[] {
  const roots: TagNode[] = []
  const byPath = new Map<string, TagNode>()
  for (const raw of libraryPaths) {
    const segments = librarySegments(raw)
    let siblings = roots
    for (let i = 0; i < segments.length; i += 1) {
      const path = segments.slice(0, i + 1).join('/')
      let node = byPath.get(path)
      if (!node) {
        node = { name: segments[i], path, level: i + 1, children: [] }
        byPath.set(path, node)
        siblings.push(node)
      }
      siblings = node.children
    }
  }
  return roots
}

/** Every node, parents before their children. */
export function flattenTree(roots: readonly TagNode[]): TagNode[] {
  const out: TagNode[] = []
  const walk = (nodes: readonly TagNode[]) => {
    for (const node of nodes) {
      out.push(node)
      walk(node.children)
    }
  }
  walk(roots)
  return out
}

export function indexTree(roots: readonly TagNode[]): Map<string, TagNode> {
  return new Map(flattenTree(roots).map((node) => [node.path, node]))
}

/** Levels the subtree of a node spans, the node itself counting as one. */
export function subtreeDepth(node: TagNode): number {
  let deepest = 0
  for (const child of node.children) deepest = Math.max(deepest, subtreeDepth(child))
  return deepest + 1
}

export function isDescendantPath(path: string, ancestor: string): boolean {
  return path.startsWith(ancestor + '/')
}

export function usageOf(usage: TagUsageMap, path: string): TagUsage {
  return usage[path] ?? EMPTY_USAGE
}

/** When each path joined the library (`settings.tagAddedAt`), where the service noted it. */
export type TagAddedAt = Readonly<Record<string, number>>

/**
 * "a" used within 14 days, "s" within 90, "z" longer ago or never. A tag counts from the day it
 * joined the library, so one younger than the idle period is never idle.
 */
export function activityClass(lastUsed: number, now: number, addedAt = 0): ActivityClass {
  const since = Math.max(lastUsed > 0 ? lastUsed : 0, Number.isFinite(addedAt) && addedAt > 0 ? addedAt : 0)
  if (!since) return 'z'
  const age = now - since
  if (age <= 14 * DAY_MS) return 'a'
  if (age <= 90 * DAY_MS) return 's'
  return 'z'
}

export type LastUsedText =
  | { key: 'never' }
  | { key: 'today' }
  | { key: 'yesterday' }
  | { key: 'daysAgo' | 'monthsAgo' | 'yearsAgo'; count: number }

/** Time since last use in the units the detail panel shows. */
export function lastUsedText(lastUsed: number, now: number): LastUsedText {
  if (!lastUsed || lastUsed <= 0) return { key: 'never' }
  const days = Math.max(0, Math.floor((now - lastUsed) / DAY_MS))
  if (days === 0) return { key: 'today' }
  if (days === 1) return { key: 'yesterday' }
  if (days < 30) return { key: 'daysAgo', count: days }
  if (days < 365) return { key: 'monthsAgo', count: Math.floor(days / 30) }
  return { key: 'yearsAgo', count: Math.floor(days / 365) }
}

const chineseCollator = new Intl.Collator('zh-CN')

export function sortNodes(nodes: readonly TagNode[], mode: TagSortMode, usage: TagUsageMap): TagNode[] {
  const list = [...nodes]
  if (mode === 'pinyin') return list.sort((a, b) => chineseCollator.compare(a.name, b.name))
  if (mode === 'recent') {
    return list.sort((a, b) => usageOf(usage, b.path).lastUsed - usageOf(usage, a.path).lastUsed)
  }
  return list.sort(
    (a, b) =>
      usageOf(usage, b.path).count180 - usageOf(usage, a.path).count180 ||
      chineseCollator.compare(a.name, b.name),
  )
}

/** Paths of a chain of nodes from the root down to `path`. */
export function chainOf(path: string): string[] {
  const segments = path.split('/')
  return segments.map((_, i) => segments.slice(0, i + 1).join('/'))
}

/** Choosing a node in column `level` keeps the selections left of it and replaces the rest. */
export function selectInChain(chain: readonly string[], path: string, level: number): string[] {
  return [...chain.slice(0, level - 1), path]
}

/**
 * After the library changed: keep the leading selections that still exist;
 * with nothing left, select the first root in the current sort.
 */
export function reconcileChain(
  chain: readonly string[],
  roots: readonly TagNode[],
  mode: TagSortMode,
  usage: TagUsageMap,
): string[] {
  const index = indexTree(roots)
  const kept: string[] = []
  for (const path of chain) {
    if (!index.has(path)) break
    kept.push(path)
  }
  if (kept.length === 0 && roots.length > 0) kept.push(sortNodes(roots, mode, usage)[0].path)
  return kept
}

export const SEARCH_RESULT_LIMIT = 30

/** Node paths that contain the trimmed, lower-cased query, first 30. */
export function searchNodes(roots: readonly TagNode[], query: string): TagNode[] {
  const needle = query.trim().toLowerCase()
  if (!needle) return []
  return flattenTree(roots)
    .filter((node) => node.path.toLowerCase().includes(needle))
    .slice(0, SEARCH_RESULT_LIMIT)
}
