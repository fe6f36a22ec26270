/**
 * State of the tag page: tabs, sort and view modes, search, the column
 * selection chain and everything derived from the library and its usage.
 */
import { computed, ref, watch } from 'vue'
import { libraryColor } from '../tagColors'
import {
  activityClass,
  chainOf,
  indexTree,
  reconcileChain,
  searchNodes,
  selectInChain,
  sortNodes,
  usageOf,
  type TagNode,
  type TagSortMode,
} from '../tagTree'
import {
  DUPLICATE_IGNORE_KEY,
  duplicateGroupKey,
  levelOneOverlaps,
  longUnusedPaths,
  sameNameGroups,
  tagHealth,
  tagSummary,
  tidyCount,
  visibleDuplicateGroups,
  type TidyGroups,
} from '../tagTidy'
import { useTagLibraryStore } from '../store'

export type TagPageTab = 'library' | 'tidy'
export type TagViewMode = 'columns' | 'graph'

function readIgnored(storage: Storage | undefined): string[] {
  try {
    const parsed: unknown = JSON.parse(storage?.getItem(DUPLICATE_IGNORE_KEY) ?? '[]')
    return Array.isArray(parsed) ? parsed.filter((v): v is string => typeof v === 'string') : []
  } catch {
    return []
  }
}

function defaultStorage(): Storage | undefined {
  try {
    return typeof localStorage === 'undefined' ? undefined : localStorage
  } catch {
    return undefined
  }
}

export function useTagPage(options: { now?: () => number; storage?: () => Storage | undefined } = {}) {
  const store = useTagLibraryStore()
  const clock = options.now ?? (() => Date.now())
  const storage = options.storage ?? defaultStorage

  const tab = ref<TagPageTab>('library')
  const sortMode = ref<TagSortMode>('usage')
  const viewMode = ref<TagViewMode>('columns')
  const query = ref('')
  const chain = ref<string[]>([])
  const duplicateIndex = ref(0)
  const ignoredGroups = ref<string[]>(readIgnored(storage()))
  // Refreshed whenever the usage arrives, so activity classes are judged against one moment.
  const now = ref(clock())
  watch(
    () => store.usage,
    () => (now.value = clock()),
  )

  const index = computed(() => indexTree(store.roots))
  const rootNames = computed(() => store.roots.map((root) => root.name))
  const archived = computed(() => new Set(store.archivedTags))

  const colorOf = (path: string) => libraryColor(path, store.tagColors, rootNames.value)
  const hasOwnColor = (path: string) => Boolean(store.tagColors[path])
  const usageFor = (path: string) => usageOf(store.usage, path)
  const activityOf = (path: string) =>
    activityClass(usageFor(path).lastUsed, now.value, store.tagAddedAt[path])
  const isArchived = (path: string) => archived.value.has(path)

  const duplicateGroups = computed(() =>
    visibleDuplicateGroups(sameNameGroups(store.roots), ignoredGroups.value),
  )
  const tidy = computed<TidyGroups>(() => ({
    duplicates: duplicateGroups.value,
    longUnused: longUnusedPaths(
      store.customTags,
      store.archivedTags,
      store.usage,
      now.value,
      store.tagAddedAt,
    ),
    overlaps: levelOneOverlaps(store.roots),
    untagged: store.untaggedThisMonth,
  }))
  const tidyTotal = computed(() => tidyCount(tidy.value))
  const summary = computed(() => ({
    ...tagSummary(store.customTags, store.archivedTags, store.usage, now.value, store.tagAddedAt),
    tidy: tidyTotal.value,
  }))
  const health = computed(() =>
    tagHealth(store.customTags, store.roots, store.usage, now.value, store.tagAddedAt),
  )
  const currentDuplicateGroup = computed(() => {
    const groups = duplicateGroups.value
    return groups.length ? groups[duplicateIndex.value % groups.length] : null
  })

  const searchResults = computed(() => searchNodes(store.roots, query.value))
  const searching = computed(() => query.value.trim() !== '')

  /** The three columns: roots, then the children of the selection one column to the left. */
  const columns = computed<TagNode[][]>(() => {
    const first = sortNodes(store.roots, sortMode.value, store.usage)
    const second = chain.value[0] ? (index.value.get(chain.value[0])?.children ?? []) : []
    const third = chain.value[1] ? (index.value.get(chain.value[1])?.children ?? []) : []
    return [
      first,
      sortNodes(second, sortMode.value, store.usage),
      sortNodes(third, sortMode.value, store.usage),
    ]
  })
  const selectedPath = computed(() => chain.value[chain.value.length - 1] ?? null)
  const selectedNode = computed(() =>
    selectedPath.value ? (index.value.get(selectedPath.value) ?? null) : null,
  )

  function reconcile(): void {
    chain.value = reconcileChain(chain.value, store.roots, sortMode.value, store.usage)
  }
  watch(() => store.roots, reconcile, { immediate: true })

  function select(path: string, level: number): void {
    chain.value = selectInChain(chain.value, path, level)
  }

  /** Selects a path and every level above it. */
  function reveal(path: string): void {
    chain.value = chainOf(path).filter((p) => index.value.has(p))
    if (chain.value.length === 0) reconcile()
  }

  function chooseSearchResult(path: string): void {
    reveal(path)
    query.value = ''
    tab.value = 'library'
    viewMode.value = 'columns'
  }

  /** Drops the selection from a column on (after that level was deleted). */
  function dropFromLevel(level: number): void {
    chain.value = chain.value.slice(0, level - 1)
    if (chain.value.length === 0) reconcile()
  }

  function nextDuplicateGroup(): void {
    const count = duplicateGroups.value.length
    duplicateIndex.value = count ? (duplicateIndex.value + 1) % count : 0
  }

  function ignoreDuplicateGroup(paths: readonly string[]): void {
    ignoredGroups.value = [...ignoredGroups.value, duplicateGroupKey(paths)]
    try {
      storage()?.setItem(DUPLICATE_IGNORE_KEY, JSON.stringify(ignoredGroups.value))
    } catch {
      // The group stays hidden for this visit.
    }
    const count = duplicateGroups.value.length
    if (count) duplicateIndex.value %= count
  }

  function reviewIdleInLibrary(): void {
    sortMode.value = 'recent'
    tab.value = 'library'
    viewMode.value = 'columns'
  }

  return {
    store,
    tab,
    sortMode,
    viewMode,
    query,
    chain,
    now,
    searching,
    searchResults,
    columns,
    selectedPath,
    selectedNode,
    summary,
    tidy,
    tidyTotal,
    health,
    currentDuplicateGroup,
    duplicateIndex,
    colorOf,
    hasOwnColor,
    usageFor,
    activityOf,
    isArchived,
    select,
    reveal,
    chooseSearchResult,
    dropFromLevel,
    nextDuplicateGroup,
    ignoreDuplicateGroup,
    reviewIdleInLibrary,
    index,
  }
}

export type TagPage = ReturnType<typeof useTagPage>
