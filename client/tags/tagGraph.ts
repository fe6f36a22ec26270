/**
 * The radial tag graph's data: one root for the whole library whose value is
 * the number of distinct paths, and per node the number of library paths
 * that begin with it.
 */
import { graphNodeColor, type TagColorMap } from './tagColors'
import { isDescendantPath, normaliseLibrary, type TagNode } from './tagTree'

export interface TagGraphNode {
  name: string
  path: string
  value: number
  level: number
  itemStyle: { color: string }
  children: TagGraphNode[]
}

export function tagGraphData(
  roots: readonly TagNode[],
  libraryPaths: readonly string[],
  colors: TagColorMap,
  rootLabel: string,
  rootColor: string,
): TagGraphNode {
  const paths = normaliseLibrary(libraryPaths)
  const countUnder = (path: string) => paths.filter((p) => p === path || isDescendantPath(p, path)).length
  const convert = (node: TagNode, rootIndex: number): TagGraphNode => ({
    name: node.name,
    path: node.path,
    level: node.level,
    value: countUnder(node.path),
    itemStyle: { color: graphNodeColor(node.path, node.level, rootIndex, colors) },
    children: node.children.map((child) => convert(child, rootIndex)),
  })
  return {
    name: rootLabel,
    path: '',
    level: 0,
    value: paths.length,
    itemStyle: { color: rootColor },
    children: roots.map((root, index) => convert(root, index)),
  }
}
