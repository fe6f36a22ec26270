import type { MessageTree } from './types'

function isTree(value: unknown): value is MessageTree {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** Merges the area files of one language into one tree; areas may share a namespace. */
export function mergeAreas(areas: Record<string, MessageTree>): MessageTree {
  const merged: MessageTree = {}
  for (const path of Object.keys(areas).sort()) mergeInto(merged, areas[path])
  return merged
}

function mergeInto(target: MessageTree, source: MessageTree): void {
  for (const [key, value] of Object.entries(source)) {
    const existing = target[key]
    if (isTree(value) && isTree(existing)) mergeInto(existing, value)
    else if (isTree(value)) {
      const copy: MessageTree = {}
      mergeInto(copy, value)
      target[key] = copy
    } else target[key] = value
  }
}

/** Every leaf key of a tree as a dotted path. */
export function leafKeys(tree: MessageTree, prefix = ''): string[] {
  return Object.entries(tree).flatMap(([key, value]) =>
    isTree(value) ? leafKeys(value, `${prefix}${key}.`) : [`${prefix}${key}`],
  )
}
