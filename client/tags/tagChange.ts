/**
 * Reorganising the tag tree: which targets a move or merge may pick, and the
 * checks a change passes before anything is sent to the service.
 */
import {
  flattenTree,
  indexTree,
  isDescendantPath,
  MAX_TAG_LEVELS,
  nameOf,
  parentPath,
  pathLevels,
  subtreeDepth,
  usageOf,
  type TagNode,
  type TagUsageMap,
} from './tagTree'

export type TagChangeKind = 'move' | 'rename' | 'merge'

export interface TagChange {
  kind: TagChangeKind
  oldPath: string
  newPath: string
}

export type TagChangeProblem =
  | { key: 'intoOwnChild' }
  | { key: 'tooDeep' }
  | { key: 'alreadyExistsMerge'; path: string }
  | { key: 'unchanged' }

/** The new path of a rename, or null when the name is empty or unchanged. */
export function renameChange(path: string, typedName: string): TagChange | null {
  const name = typedName.replaceAll('/', '').trim()
  if (!name || name === nameOf(path)) return null
  const parent = parentPath(path)
  return { kind: 'rename', oldPath: path, newPath: parent ? `${parent}/${name}` : name }
}

/** Moving a node under `target` ('' for the top level). */
export function moveChange(path: string, target: string): TagChange {
  const name = nameOf(path)
  return { kind: 'move', oldPath: path, newPath: target ? `${target}/${name}` : name }
}

export function mergeChange(path: string, target: string): TagChange {
  return { kind: 'merge', oldPath: path, newPath: target }
}

export interface MoveTarget {
  /** '' stands for the top level. */
  path: string
  level: number
}

/**
 * Where a node may be moved: the top level and every node that is not the
 * node, not below it, not its current parent, and leaves the moved subtree
 * within three levels.
 */
export function moveTargets(node: TagNode, roots: readonly TagNode[]): MoveTarget[] {
  const depth = subtreeDepth(node)
  const parent = parentPath(node.path)
  const targets: MoveTarget[] = []
  if (node.level > 1) targets.push({ path: '', level: 0 })
  for (const candidate of flattenTree(roots)) {
    if (candidate.path === node.path || isDescendantPath(candidate.path, node.path)) continue
    if (candidate.path === parent) continue
    if (candidate.level + depth > MAX_TAG_LEVELS) continue
    targets.push({ path: candidate.path, level: candidate.level })
  }
  return targets
}

/**
 * Why `moveTargets` offers nothing: the subtree already fills the three levels, or there is no
 * other tag to move under.
 */
export function noMoveReason(node: TagNode): 'tooDeep' | 'nothingElse' {
  return node.level + subtreeDepth(node) - 1 >= MAX_TAG_LEVELS ? 'tooDeep' : 'nothingElse'
}

export interface MergeTarget {
  path: string
  sameName: boolean
  count180: number
}

export const MERGE_TARGET_LIMIT = 40

/** Merge candidates: not the node, its descendants or ancestors; same name first, then most used. */
export function mergeTargets(
  node: TagNode,
  roots: readonly TagNode[],
  usage: TagUsageMap,
  filter = '',
): MergeTarget[] {
  const needle = filter.trim().toLowerCase()
  const name = node.name.toLowerCase()
  return flattenTree(roots)
    .filter(
      (candidate) =>
        candidate.path !== node.path &&
        !isDescendantPath(candidate.path, node.path) &&
        !isDescendantPath(node.path, candidate.path),
    )
    .map((candidate, order) => ({
      path: candidate.path,
      sameName: candidate.name.toLowerCase() === name,
      count180: usageOf(usage, candidate.path).count180,
      order,
    }))
    .filter((candidate) => !needle || candidate.path.toLowerCase().includes(needle))
    .sort((a, b) => Number(b.sameName) - Number(a.sameName) || b.count180 - a.count180 || a.order - b.order)
    .slice(0, MERGE_TARGET_LIMIT)
    .map(({ path, sameName, count180 }) => ({ path, sameName, count180 }))
}

/** The deepest level reached at or below `path` in the library. */
function deepestLevelBelow(path: string, index: Map<string, TagNode>): number {
  const node = index.get(path)
  return node ? node.level + subtreeDepth(node) - 1 : pathLevels(path)
}

/** Refusals found before any request; null when the change may be previewed. */
export function checkChange(change: TagChange, roots: readonly TagNode[]): TagChangeProblem | null {
  const { oldPath, newPath, kind } = change
  if (oldPath === newPath) return { key: 'unchanged' }
  if (isDescendantPath(newPath, oldPath)) return { key: 'intoOwnChild' }
  const index = indexTree(roots)
  const extraLevels = deepestLevelBelow(oldPath, index) - pathLevels(oldPath)
  if (pathLevels(newPath) + extraLevels > MAX_TAG_LEVELS) return { key: 'tooDeep' }
  if (kind !== 'merge' && index.has(newPath)) return { key: 'alreadyExistsMerge', path: newPath }
  return null
}
