import { computed, reactive } from 'vue'
import { recordsApi } from '@/records/api'
import type { WireRecordInput } from '@/records/types'
import { readImportFile, UnknownFormatError, type ImportFormat, type ReadResult } from './imports/formats'
import { reviewEntries, type ReviewedEntry } from './imports/review'

/** Entries written per request: each request is all or nothing, and the progress moves per request. */
export const IMPORT_CHUNK = 1000
const PAGE = 500

export type TrackerProblem = 'unknownFormat' | 'unreadable' | 'storedUnavailable' | 'saveFailed' | null

export interface TrackerImportDeps {
  api?: Pick<typeof recordsApi, 'getRecords' | 'importRecords'>
  zone: () => string
}

/**
 * Time entries from another tracker's export: read in the browser, reviewed against each other
 * and the stored records of their span (repeats and overlaps are shown and left out), then
 * written in chunks with progress. Changing the zone reads the file again.
 */
export function useTrackerImport(deps: TrackerImportDeps) {
  const api = deps.api ?? recordsApi
  const state = reactive({
    fileName: '',
    text: '',
    zone: deps.zone(),
    reading: false,
    format: null as ImportFormat | null,
    problems: [] as ReadResult['problems'],
    entries: [] as ReviewedEntry[],
    saving: false,
    saved: 0,
    done: false,
    problem: null as TrackerProblem,
  })
  const fresh = computed(() => state.entries.filter((entry) => entry.mark === 'new'))
  let readNumber = 0

  async function storedSpans(fromMs: number, toMs: number) {
    const spans: { startMs: number; endMs: number }[] = []
    for (let page = 1; ; page++) {
      const body = await api.getRecords({
        startDate: new Date(fromMs).toISOString(),
        endDate: new Date(toMs).toISOString(),
        overlap: true,
        limit: PAGE,
        page,
      })
      if (body?.success !== true) throw new Error('refused')
      const records = body.data?.records ?? []
      for (const r of records) {
        if (typeof r.startTime !== 'string' || typeof r.endTime !== 'string') continue
        spans.push({ startMs: Date.parse(r.startTime), endMs: Date.parse(r.endTime) })
      }
      if (records.length < PAGE) return spans
    }
  }

  async function review(): Promise<void> {
    const number = ++readNumber
    state.reading = true
    state.problem = null
    state.done = false
    state.saved = 0
    try {
      let read: ReadResult
      try {
        read = readImportFile(state.text, state.zone)
      } catch (error) {
        state.problem = error instanceof UnknownFormatError ? 'unknownFormat' : 'unreadable'
        state.entries = []
        state.format = null
        return
      }
      let stored: { startMs: number; endMs: number }[] = []
      if (read.entries.length > 0) {
        const from = Math.min(...read.entries.map((e) => e.startMs))
        const to = Math.max(...read.entries.map((e) => e.endMs))
        try {
          stored = await storedSpans(from, to)
        } catch {
          if (number === readNumber) state.problem = 'storedUnavailable'
          return
        }
      }
      if (number !== readNumber) return
      state.format = read.format
      state.problems = read.problems
      state.entries = reviewEntries(read.entries, stored)
    } finally {
      if (number === readNumber) state.reading = false
    }
  }

  async function choose(name: string, text: string): Promise<void> {
    state.fileName = name
    state.text = text
    await review()
  }

  async function setZone(zone: string): Promise<void> {
    state.zone = zone
    if (state.text) await review()
  }

  async function save(): Promise<void> {
    if (state.saving || fresh.value.length === 0) return
    state.saving = true
    state.problem = null
    state.saved = 0
    const rows: WireRecordInput[] = fresh.value.map((entry) => ({
      startTime: new Date(entry.startMs).toISOString(),
      endTime: new Date(entry.endMs).toISOString(),
      content: entry.description,
      tags: entry.tags,
      hierarchicalTags: entry.tags.map((full) => ({ primary: full.split('/')[0], full })),
      images: [],
      rating: 0,
      importSource: state.format ?? undefined,
    }))
    try {
      for (let at = 0; at < rows.length; at += IMPORT_CHUNK) {
        const body = await api.importRecords(rows.slice(at, at + IMPORT_CHUNK))
        if (body?.success !== true) throw new Error('refused')
        state.saved += Math.min(IMPORT_CHUNK, rows.length - at)
      }
      state.done = true
      state.entries = []
      state.text = ''
    } catch {
      state.problem = 'saveFailed'
    } finally {
      state.saving = false
    }
  }

  return { state, fresh, choose, setZone, save }
}
