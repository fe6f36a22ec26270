/**
 * The tags API object: reorganising the tag library, its colours, usage
 * figures and the tag coach. Each function returns the reply body unchanged.
 */
import { apiClient } from '@/core/api/apiClient'
import type { ApiRequestOptions } from '@/core/api/types'
import type { CoachProfile } from './tagTidy'
import type { TagUsage } from './tagTree'

export const TAG_CHANGE_TIMEOUT_MS = 60_000
export const TAG_USAGE_TIMEOUT_MS = 60_000
export const TAG_COACH_TIMEOUT_MS = 180_000
export const COACH_REPORT_LIMIT = 12

export interface TagLibraryReply {
  customTags?: string[]
  tagColors?: Record<string, string>
  updatedRecords?: number
}

export interface TagMovePreview {
  updatedRecords: number
  updatedTodos: number
  updatedQuickButtons: number
  movedTagCount: number
}

export interface TagUsageReply {
  usage: Record<string, TagUsage>
  untaggedThisMonth: number
}

export interface CoachReportSummary {
  id: number | string
  createdAt: string
  healthScore: number
}

export interface TagMoveRequest {
  oldPath: string
  newPath: string
  merge: boolean
}

function withAuth(token: string | undefined, options: ApiRequestOptions): ApiRequestOptions {
  return token ? { ...options, headers: { ...options.headers, Authorization: `Bearer ${token}` } } : options
}

export interface UserTagsData {
  all: string[]
  frequent: string[]
  recent: string[]
  recentlyUsed: string[]
  ranking: { tag: string; count: number }[]
}

export interface TagMemorySample {
  text: string
  tags: string[]
  at: number
}

export const tagsApi = {
  /** The tags of the account's records: all, frequent, recent, recently used and their ranking. */
  getUserTags() {
    return apiClient.get<UserTagsData>('/records/tags')
  },

  /** Texts the account tagged before, with their tags: what suggestions learn from. */
  getTagMemory(options?: ApiRequestOptions) {
    return apiClient.get<{ samples: TagMemorySample[] }>('/records/tag-memory', options)
  },

  /** Usage per path; `tz` is the system's zone name, empty when unknown. */
  getUsage(tz: string) {
    return apiClient.get<TagUsageReply>('/analytics/tag-usage', {
      params: { tz },
      timeout: TAG_USAGE_TIMEOUT_MS,
    })
  },

  /** Counts what a move, rename or merge would rewrite; changes nothing. */
  previewMove(change: TagMoveRequest, token?: string) {
    return apiClient.put<TagMovePreview>(
      '/users/tags/move',
      { ...change, dryRun: true },
      withAuth(token, { timeout: TAG_CHANGE_TIMEOUT_MS }),
    )
  },

  move(change: TagMoveRequest, token?: string) {
    return apiClient.put<TagLibraryReply>(
      '/users/tags/move',
      change,
      withAuth(token, { timeout: TAG_CHANGE_TIMEOUT_MS }),
    )
  },

  /** Removes the tag from the library and from every record, todo and quick button. */
  deletePermanently(tagName: string, token?: string) {
    return apiClient.delete<TagLibraryReply>('/users/tags', {
      ...withAuth(token, { timeout: TAG_CHANGE_TIMEOUT_MS }),
      data: { tagName },
    })
  },

  runCoach(profile: CoachProfile) {
    return apiClient.post<{ analysis: string; id?: number | string }>(
      '/ai/tag-coach',
      { profile },
      { timeout: TAG_COACH_TIMEOUT_MS },
    )
  },

  listCoachReports() {
    return apiClient.get<CoachReportSummary[] | { reports: CoachReportSummary[] }>('/ai/tag-coach/reports', {
      params: { limit: COACH_REPORT_LIMIT },
    })
  },

  getCoachReport(id: number | string) {
    return apiClient.get<{ analysis: string } & Partial<CoachReportSummary>>(
      `/ai/tag-coach/reports/${encodeURIComponent(String(id))}`,
    )
  },
}

export type TagsApi = typeof tagsApi
