/**
 * The `dayTheme` store: each day's title and importance level for the
 * signed-in account. Replies for an account or token that is no longer
 * current are dropped; a change of account empties the map.
 */
import { defineStore } from 'pinia'
import { ref, watch } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { t } from '@/core/i18n'
import type { ApiEnvelope } from '@/core/api/types'
import { dayThemeApi } from './api'
import type { DayThemeInfo, DayThemeLevel } from './types'
import { refusalText } from '@/core/api/failureText'

function refusal(body: ApiEnvelope | undefined, key: string): Error {
  return new Error(refusalText(body) || t(key))
}

function messageOf(failure: unknown, key: string): string {
  const reply = (failure as { response?: { data?: ApiEnvelope } })?.response?.data
  return refusalText(reply) || (failure instanceof Error && failure.message) || t(key)
}

export const useDayThemeStore = defineStore('dayTheme', () => {
  const auth = useAuthStore()
  const themes = ref<Record<string, DayThemeInfo>>({})
  const loading = ref(false)
  const error = ref<string | null>(null)
  let generation = 0

  watch(
    () => [auth.user?.id ?? null, auth.token] as const,
    () => {
      generation += 1
      themes.value = {}
      loading.value = false
      error.value = null
    },
    { flush: 'sync' },
  )

  function scopeOf() {
    const at = { generation, token: auth.token }
    return () => at.generation === generation && at.token === auth.token
  }

  async function guarded<T>(key: string, work: (current: () => boolean) => Promise<T>): Promise<T> {
    const current = scopeOf()
    loading.value = true
    error.value = null
    try {
      return await work(current)
    } catch (failure) {
      if (current()) error.value = messageOf(failure, key)
      throw failure
    } finally {
      if (current()) loading.value = false
    }
  }

  function put(info: DayThemeInfo): void {
    themes.value = { ...themes.value, [info.date]: info }
  }

  const getThemeInfoByDate = (date: string): DayThemeInfo | null => themes.value[date] ?? null
  const getThemeByDate = (date: string): string | null => themes.value[date]?.theme || null
  const hasThemeForDate = (date: string): boolean => Boolean(themes.value[date]?.theme)
  const getDatesWithThemes = (): string[] =>
    Object.values(themes.value)
      .filter((info) => info.theme)
      .map((info) => info.date)
      .sort()
  const getThemeLevelByDate = (date: string): DayThemeLevel | null => themes.value[date]?.level ?? null

  function fetchTheme(date: string): Promise<DayThemeInfo | null> {
    return guarded('dayTheme.fetchFailed', async (current) => {
      const body = await dayThemeApi.get(date)
      if (!body.success) throw refusal(body, 'dayTheme.fetchFailed')
      if (!current()) return null
      const info: DayThemeInfo = { date, theme: '', is_ai_generated: false, level: null, ...body.data }
      put(info)
      return info
    })
  }

  function fetchThemeRange(start: string, end: string): Promise<Record<string, DayThemeInfo>> {
    return guarded('dayTheme.rangeFailed', async (current) => {
      const body = await dayThemeApi.getRange(start, end)
      if (!body.success) throw refusal(body, 'dayTheme.rangeFailed')
      if (!current()) return {}
      const merged = { ...themes.value }
      for (const [date, info] of Object.entries(body.data ?? {})) merged[date] = { ...info, date }
      themes.value = merged
      return merged
    })
  }

  function setTheme(
    date: string,
    theme: string,
    isAiGenerated = false,
    level: DayThemeLevel | null = null,
  ): Promise<DayThemeInfo | null> {
    return guarded('dayTheme.setFailed', async (current) => {
      const body = await dayThemeApi.set(date, theme, isAiGenerated, level)
      if (!body.success) throw refusal(body, 'dayTheme.setFailed')
      if (!current()) return null
      const info: DayThemeInfo = { date, theme, is_ai_generated: isAiGenerated, level, ...body.data }
      put(info)
      return info
    })
  }

  function deleteTheme(date: string): Promise<void> {
    return guarded('dayTheme.deleteFailed', async (current) => {
      const body = await dayThemeApi.delete(date)
      if (!body.success) throw refusal(body, 'dayTheme.deleteFailed')
      if (!current()) return
      const { [date]: _gone, ...rest } = themes.value
      void _gone
      themes.value = rest
    })
  }

  const clearTheme = (date: string) => setTheme(date, '')

  function generateAITheme(date: string, content: string) {
    return guarded('dayTheme.generateFailed', async () => {
      const body = await dayThemeApi.generate(date, content)
      if (!body.success) throw refusal(body, 'dayTheme.generateFailed')
      return body
    })
  }

  return {
    themes,
    loading,
    error,
    getThemeByDate,
    getThemeInfoByDate,
    hasThemeForDate,
    getDatesWithThemes,
    getThemeLevelByDate,
    fetchTheme,
    fetchThemeRange,
    setTheme,
    deleteTheme,
    clearTheme,
    generateAITheme,
    clearError: () => {
      error.value = null
    },
    clearAllThemes: () => {
      themes.value = {}
    },
  }
})
