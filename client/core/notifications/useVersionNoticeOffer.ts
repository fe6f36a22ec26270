import { onBeforeUnmount, onMounted } from 'vue'
import { useRoute } from 'vue-router'
import { useAuthStore } from '@/core/auth/store'
import { OFFER_DELAY_MS, openVersionNotice } from './versionNoticeState'

/** The frame offers the version notice once, 1500 ms after it mounts. */
export function useVersionNoticeOffer(): void {
  const auth = useAuthStore()
  const route = useRoute()
  let timer: number | undefined
  onMounted(() => {
    // The notice's own module comes when the offer is weighed, after the page has shown.
    timer = window.setTimeout(async () => {
      const { shouldOfferNotice } = await import('./versionNotice')
      const offer = shouldOfferNotice({
        signedIn: auth.isAuthenticated,
        createdAt: auth.user?.createdAt,
        path: route.path,
      })
      if (offer) openVersionNotice(false)
    }, OFFER_DELAY_MS)
  })
  onBeforeUnmount(() => window.clearTimeout(timer))
}
