import { onBeforeUnmount, onMounted } from 'vue'
import { useRoute } from 'vue-router'
import { useAuthStore } from '@/core/auth/store'
import { OFFER_DELAY_MS, shouldOfferNotice } from './versionNotice'
import { openVersionNotice } from './versionNoticeState'

/** The frame offers the version notice once, 1500 ms after it mounts. */
export function useVersionNoticeOffer(): void {
  const auth = useAuthStore()
  const route = useRoute()
  let timer: number | undefined
  onMounted(() => {
    timer = window.setTimeout(() => {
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
