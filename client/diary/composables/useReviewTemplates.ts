/**
 * A list of review templates for one user of it (the template panel, the
 * manager): the presets in the current language and the user's own templates
 * from the service.
 */
import { computed, ref } from 'vue'
import { useI18n } from 'vue-i18n'
import { reviewTemplatesApi } from '../api'
import type { ReviewTemplate } from '../types'

const EMPTY_LIST = '<ul><li><p></p></li></ul>'
const EMPTY_PARAGRAPH = '<p></p>'

function section(heading: string, body: string): string {
  return `<h4>${heading}</h4>${body}`
}

export function presetTemplates(t: (key: string) => string): ReviewTemplate[] {
  const k = (key: string) => t(`dailyReviewEditor.${key}`)
  return [
    {
      id: -1,
      name: k('tplDailySummary'),
      isPreset: true,
      content: ['tplAchievements', 'tplReflection', 'tplTomorrow']
        .map((h) => section(k(h), EMPTY_LIST))
        .join(''),
    },
    {
      id: -2,
      name: k('tplWeeklyReview'),
      isPreset: true,
      content: ['tplWeekHighlights', 'tplWeekProblems', 'tplNextWeekGoals']
        .map((h) => section(k(h), EMPTY_LIST))
        .join(''),
    },
    {
      id: -3,
      name: k('tplProjectReview'),
      isPreset: true,
      content:
        section(k('tplProjectBackground'), EMPTY_PARAGRAPH) +
        section(k('tplExecution'), EMPTY_PARAGRAPH) +
        section(k('tplLessons'), EMPTY_LIST) +
        section(k('tplNextActions'), EMPTY_LIST),
    },
  ]
}

export function useReviewTemplates() {
  const { t } = useI18n()
  const presets = computed(() => presetTemplates(t))
  const customTemplates = ref<ReviewTemplate[]>([])
  const loading = ref(false)

  async function fetchTemplates(): Promise<void> {
    loading.value = true
    try {
      const body = await reviewTemplatesApi.list()
      if (body.success && Array.isArray(body.data)) customTemplates.value = body.data
      else console.warn('review templates not loaded', body.message)
    } catch (failure) {
      console.warn('review templates not loaded', failure)
    } finally {
      loading.value = false
    }
  }

  async function createTemplate(name: string, content: string): Promise<ReviewTemplate | null> {
    try {
      const body = await reviewTemplatesApi.create(name, content)
      if (!body.success || !body.data) return null
      customTemplates.value = [body.data, ...customTemplates.value]
      return body.data
    } catch {
      return null
    }
  }

  async function updateTemplate(id: number, name: string, content: string): Promise<boolean> {
    try {
      const body = await reviewTemplatesApi.update(id, name, content)
      if (!body.success || !body.data) return false
      const changed = body.data
      customTemplates.value = customTemplates.value.map((tpl) => (tpl.id === id ? changed : tpl))
      return true
    } catch {
      return false
    }
  }

  async function removeTemplate(id: number): Promise<boolean> {
    try {
      const body = await reviewTemplatesApi.remove(id)
      if (!body.success) return false
      customTemplates.value = customTemplates.value.filter((tpl) => tpl.id !== id)
      return true
    } catch {
      return false
    }
  }

  return { presets, customTemplates, loading, fetchTemplates, createTemplate, updateTemplate, removeTemplate }
}
